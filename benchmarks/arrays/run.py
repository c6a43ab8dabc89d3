#!/usr/bin/env python3
# ===- run.py - Time btor2-bmc's equalities of arrays ---------------------===#
#
# Runs btor2-bmc on the models of this folder, whose memories are compared
# as whole arrays (by an equality in the model or, with --prove, by the
# inductive step keeping the states of every two steps apart), and with
# --shared=DIR on the shared models with memories at the bounds their README
# gives, with and without --prove. Each run is made once per variant, a
# name and the options it adds (--variant=NAME=OPTIONS, the default alone
# when none is given), under a time limit; it reports the wall time of the
# whole process and its peak resident memory, and checks each answer
# against the one known for the model, or, where none is known, that every
# variant gives the same.
#
#   run.py BTOR2-BMC [--shared=DIR] [--variant=NAME=OPTIONS]...
#          [--engine=sat|z3] [--timeout=SECONDS] [--out=FILE]
#   run.py BTOR2-BMC --smoke
#
# --smoke runs the quick models once with the default options and only
# checks the answers: CTest runs it so that the models do not rot.
#
# ===----------------------------------------------------------------------===#

import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(HERE))
import common  # noqa: E402

# Model, bound, options, known answer ("step K", "none", "proved", or None
# when not known), and whether the smoke run takes it.
OWN = [
    ("copy256", 20, [], "none", True),
    ("copy1024", 20, [], "none", False),
    ("swap256", 10, [], "none", False),
    # Without the abstraction of memories, which proves it over one cell.
    ("zeromem64", 20, ["--prove", "--kind-abstract-memories=never",
                       "--ic3-abstract-memories=never"], "none", True),
]
SHARED = [
    ("regfile_bypass.btor2", 12, "step 3"),
    ("fifo_ram_full.btor2", 12, "step 9"),
    ("stack_underflow.btor2", 12, "step 3"),
    ("zeromem_stale.btor2", 12, "step 4"),
    ("tagmem_ok.btor2", 20, "none"),
    ("VexRiscv-regch0-20-p0.btor", 20, "none"),
    ("zipcpu-zipmmu-p00.btor", 12, "none"),
    ("dblclockfft_butterfly_ck3_r0-p021.btor", 14, "none"),
]


def run_once(tool, path, bound, options, timeout):
    """Returns (wall seconds or None when out of time, peak KiB, answer)."""
    command = [tool, f"--bound={bound}"] + options + [path]
    run = common.run(command, timeout, peak=True)
    if run.status is None:
        return None, run.peak, "out of time"
    answer = common.bmc_answer(run.status, run.stdout)
    if answer.kind == "counterexample":
        return run.wall, run.peak, f"step {answer.step}"
    if answer.kind not in ("none", "proved"):
        raise RuntimeError(f"{' '.join(command)}: exit status "
                           f"{run.status}: {run.stderr.strip()}")
    return run.wall, run.peak, answer.kind


def cases(shared):
    for model, bound, options, known, smoke in OWN:
        yield (model, os.path.join(HERE, model + ".btor2"), bound, options,
               known, smoke)
    if not shared:
        return
    for model, bound, known in SHARED:
        path = os.path.join(shared, model)
        yield model, path, bound, [], known, False
        # The answer of --prove where there is no counterexample is not
        # known here: every variant must give the same one.
        yield (model, path, bound, ["--prove"],
               known if known.startswith("step") else None, False)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("tool")
    p.add_argument("--shared")
    p.add_argument("--variant", action="append", default=[])
    p.add_argument("--engine", choices=["sat", "z3"], default="sat")
    p.add_argument("--timeout", type=float, default=120)
    p.add_argument("--out")
    p.add_argument("--smoke", action="store_true")
    a = p.parse_args()
    variants = [v.split("=", 1) for v in a.variant] or [["default", ""]]
    try:
        if a.smoke:
            count = 0
            for model, path, bound, options, known, smoke in cases(None):
                if not smoke:
                    continue
                _, _, answer = run_once(a.tool, path, bound, options, None)
                if answer != known:
                    raise RuntimeError(f"{model}: answer {answer}, known "
                                       f"{known}")
                count += 1
            print(f"{count} runs gave the known answers")
            return 0
        lines = [
            f"`btor2-bmc --engine={a.engine} --bound=N [OPTIONS] MODEL`, one "
            f"run each, {a.timeout:g} s at most; wall s of the whole "
            "process, peak MB resident.",
            "",
            "| model | bound | options | answer | " +
            " | ".join(f"{name} s | {name} MB" for name, _ in variants) + " |",
            "|---|---|---|---|" + "---|---|" * len(variants),
        ]
        for model, path, bound, options, known, _ in cases(a.shared):
            row, answers = [], set()
            for _, extra in variants:
                wall, peak, answer = run_once(
                    a.tool, path, bound,
                    [f"--engine={a.engine}"] + options + extra.split(),
                    a.timeout)
                row.append(f"> {a.timeout:g}" if wall is None else
                           f"{wall:.2f}")
                row.append(f"{peak / 1024:.0f}")
                if wall is not None:
                    answers.add(answer)
            if known and answers - {known}:
                raise RuntimeError(f"{model} {' '.join(options)}: answers "
                                   f"{sorted(answers)}, known {known}")
            if len(answers) > 1:
                raise RuntimeError(f"{model} {' '.join(options)}: the "
                                   f"variants answer {sorted(answers)}")
            answer = answers.pop() if answers else "out of time"
            lines.append(f"| `{model}` | {bound} | {' '.join(options)} | "
                         f"{answer} | " + " | ".join(row) + " |")
            print(lines[-1], file=sys.stderr)
    except RuntimeError as e:
        print(f"arrays: {e}", file=sys.stderr)
        return 1
    text = "\n".join(lines) + "\n"
    sys.stdout.write(text)
    if a.out:
        with open(a.out, "w") as f:
            f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
