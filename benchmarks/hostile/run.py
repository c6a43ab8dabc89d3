#!/usr/bin/env python3
# ===- run.py - Time btor2-bmc on small models that blow solvers up -------===#
#
# Runs btor2-bmc on each model of this folder with each engine, checks its
# answer against the one known for the model, and reports the median wall
# time of the whole process, its peak resident memory and the total that
# --time prints (which must account for the whole run, clean-up included).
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
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))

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
STEP = re.compile(r"^bad property (?:.* \()?b\d+\)? fails at step (\d+)$", re.M)


def run_once(tool, engine, model):
    """Returns (wall seconds, peak KiB, --time total seconds, answer)."""
    path = os.path.join(HERE, model + ".btor2")
    with tempfile.TemporaryFile("w+") as out, \
            tempfile.TemporaryFile("w+") as err:
        start = time.perf_counter()
        pid = os.posix_spawn(tool, [tool, f"--engine={engine}", "--time",
                                    path], os.environ,
                             file_actions=[(os.POSIX_SPAWN_DUP2, out.fileno(),
                                            1),
                                           (os.POSIX_SPAWN_DUP2, err.fileno(),
                                            2)])
        _, status, usage = os.wait4(pid, 0)
        wall = time.perf_counter() - start
        out.seek(0)
        err.seek(0)
        out, err = out.read(), err.read()
    code = os.waitstatus_to_exitcode(status)
    if code not in (0, 1):
        raise RuntimeError(f"{model} on {engine}: exit status {code}: "
                           f"{err.strip()}")
    step = STEP.search(out)
    answer = int(step.group(1)) if step else None
    if (code == 0) != (answer is not None):
        raise RuntimeError(f"{model} on {engine}: exit status {code} does "
                           "not match its output")
    total = TOTAL.search(err)
    if not total:
        raise RuntimeError(f"{model} on {engine}: no total in '{err}'")
    return wall, usage.ru_maxrss, float(total.group(1)) / 1000, answer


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
                for run in runs:
                    check_answer(model, engine, expected, run[3])
                wall = statistics.median(r[0] for r in runs)
                total = statistics.median(r[2] for r in runs)
                peak = max(r[1] for r in runs) / 1024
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
