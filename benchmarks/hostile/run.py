#!/usr/bin/env python3
# ===- run.py - Time btor2-bmc on small models that blow solvers up -------===#
#
# Runs btor2-bmc on each model of this folder with each engine, checks its
# answer against the one known for the model, and reports the median wall
# time of the whole process, its peak resident memory (in one more run, as
# common.run measures it) and the total that --time prints (which must
# account for the whole run, clean-up included).
#
#   run.py BTOR2-BMC [--runs=N] [--engine=sat|z3]... [--out=FILE]
#   run.py BTOR2-BMC --smoke
#
# --out writes the table as Markdown to FILE as well (docs/hostile.md).
# --smoke runs each model once on each engine and only checks the answers:
# CTest runs it so that the models and their answers do not rot. Nothing is
# timed there.
#
# ===----------------------------------------------------------------------===#

import argparse
import os
import platform
import re
import statistics
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(HERE))
import common  # noqa: E402

# Model, and its answer at the default bound: the failing step, or None for
# no counterexample.
MODELS = [
    ("squarings10", None),
    ("squarings20", None),
    ("redxor8192", 0),
    ("redxor16384", 0),
    ("redxor65536", 0),
]

TOTAL = re.compile(r"total ([0-9.]+) ms")


def run_once(tool, engine, model, peak=False):
    """Returns (wall seconds, peak KiB or None, --time total seconds,
    answer); the peak only when asked for, in a run of its own (see
    common.run)."""
    path = os.path.join(HERE, model + ".btor2")
    run = common.run([tool, f"--engine={engine}", "--time", path], peak=peak)
    answer = common.bmc_answer(run.status, run.stdout)
    if answer.kind not in ("counterexample", "none"):
        raise RuntimeError(f"{model} on {engine}: exit status {run.status}: "
                           f"{run.stderr.strip()}")
    total = TOTAL.search(run.stderr)
    if not total:
        raise RuntimeError(f"{model} on {engine}: no total in "
                           f"'{run.stderr}'")
    step = answer.step if answer.kind == "counterexample" else None
    return run.wall, run.peak, float(total.group(1)) / 1000, step


def check_answer(model, engine, expected, answer):
    if answer != expected:
        want = "none" if expected is None else f"step {expected}"
        got = "none" if answer is None else f"step {answer}"
        raise RuntimeError(f"{model} on {engine}: answer {got}, known {want}")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("tool")
    p.add_argument("--runs", type=int, default=5)
    p.add_argument("--engine", action="append", choices=["sat", "z3"])
    p.add_argument("--out")
    p.add_argument("--smoke", action="store_true")
    a = p.parse_args()
    engines = a.engine or ["sat", "z3"]
    try:
        if a.smoke:
            for model, expected in MODELS:
                for engine in engines:
                    check_answer(model, engine, expected,
                                 run_once(a.tool, engine, model)[3])
            print(f"{len(MODELS) * len(engines)} runs gave the known answers")
            return 0
        lines = [
            f"Median of {a.runs} runs of `btor2-bmc --engine=ENGINE --time "
            "MODEL` (default bound 20), on "
            f"{platform.machine()} with {os.cpu_count()} cores; `--time` is "
            "the total that the tool "
            "prints, wall the whole process as its parent sees it: the "
            "difference is the loading of the program before its main "
            "function and the kernel's freeing of its memory after exit.",
            "",
            "| model | answer | engine | wall s | `--time` total s "
            "| peak MB |",
            "|---|---|---|---|---|---|",
        ]
        for model, expected in MODELS:
            for engine in engines:
                runs = [run_once(a.tool, engine, model) for _ in range(a.runs)]
                measured = run_once(a.tool, engine, model, peak=True)
                for run in runs + [measured]:
                    check_answer(model, engine, expected, run[3])
                wall = statistics.median(r[0] for r in runs)
                total = statistics.median(r[2] for r in runs)
                peak = measured[1] / 1024
                answer = "none" if expected is None else f"step {expected}"
                lines.append(f"| `{model}` | {answer} | {engine} | "
                             f"{wall:.3f} | {total:.3f} | {peak:.0f} |")
    except RuntimeError as e:
        print(f"hostile: {e}", file=sys.stderr)
        return 1
    text = "\n".join(lines) + "\n"
    sys.stdout.write(text)
    if a.out:
        with open(a.out, "w") as f:
            f.write("# btor2-bmc on small hostile models\n\n"
                    "Written by `benchmarks/hostile/run.py`.\n\n" + text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
