#!/usr/bin/env python3
# ===- run.py - Proof times of btor2-bmc --prove beside ABC's pdr ---------===#
#
# Turns each Verilog design into BTOR2 and AIGER with Yosys, then times
# `btor2-bmc --prove` (once per engine) and ABC's `pdr` on it: the median
# wall-clock time of RUNS runs after one run that also records the answer.
# A run that takes longer than the limit is reported as such and not timed
# again. The AIGER flow is the one that keeps ABC from wrong answers on
# uninitialised and self-looping registers and on assumptions.
#
#   run.py [--tool=FILE] [--bound=N] [--runs=R] [--limit=S]
#          [--engines=sat,z3] [--out=DIR] [DESIGN.v...]
#
# Without designs it takes benchmarks/prove/*.v and benchmarks/peer/*.v.
# Prints a Markdown table: design, then per engine the answer (proved at k,
# a counterexample at step D, or none up to the bound) and time, then ABC's
# answer and time. Not part of the test suite: it is a measurement.
#
# ===----------------------------------------------------------------------===#

import argparse
import glob
import os
import statistics
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(
    os.path.abspath(__file__))))
sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.join(ROOT, "benchmarks"))
import common  # noqa: E402


def prepare(design, out):
    """Writes NAME.btor2 and NAME.aig from the design; returns their paths."""
    name = os.path.splitext(os.path.basename(design))[0]
    base = os.path.join(out, name)
    subprocess.run(
        ["yosys", "-q", "-p",
         f"read_verilog -formal {design}; prep -top {name}; "
         f"write_btor {base}.btor2"], check=True)
    subprocess.run(
        ["yosys", "-q", "-p",
         f"read_verilog -formal {design}; prep -top {name}; flatten; "
         "delete -output o:*; memory_map; opt_clean; async2sync; "
         "setundef -undriven -anyseq; techmap; opt -fast -keepdc; dffunmap; "
         f"abc -g AND -fast; opt_clean; write_aiger {base}.aig"], check=True)
    return name, base + ".btor2", base + ".aig"


def timed(cmd, runs, limit):
    """Runs cmd once for its output, then runs-1 more times; returns
    (stdout, exit status, median seconds) or (None, None, None) when the
    first run exceeds limit."""
    times = []
    out = status = None
    for i in range(runs):
        run = common.run(cmd, limit)
        if run.status is None:
            return None, None, None
        times.append(run.wall)
        if i == 0:
            out, status = run.stdout, run.status
    return out, status, statistics.median(times)


def bmc_answer(out, status):
    answer = common.bmc_answer(status, out)
    if answer.kind == "proved":
        k, clauses, _ = common.proof_parts(answer.proof)
        if k is not None:
            return f"proved, k={k}"
        if clauses is not None:
            return f"proved by IC3, {clauses} clauses"
        return "proved"
    if answer.kind == "counterexample":
        return f"cex at {answer.step}"
    if answer.kind == "none":
        return "none up to bound"
    return f"exit {status}"


def abc_answer(out):
    answer = common.abc_answer(out)
    if answer.kind == "counterexample":
        return f"cex at {answer.step}"
    return answer.kind


def cell(answer, seconds, limit):
    if seconds is None:
        return f"> {limit} s"
    return f"{answer}, {seconds * 1000:.0f} ms"


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--tool",
                        default=os.path.join(ROOT, "build/bin/btor2-bmc"))
    parser.add_argument("--bound", type=int, default=40)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--limit", type=int, default=60)
    parser.add_argument("--engines", default="sat,z3")
    parser.add_argument("--out", default=os.path.join(ROOT, "build/prove"))
    parser.add_argument("designs", nargs="*")
    args = parser.parse_args()
    designs = args.designs or sorted(
        glob.glob(os.path.join(ROOT, "benchmarks/prove/*.v")) +
        glob.glob(os.path.join(ROOT, "benchmarks/peer/*.v")))
    engines = args.engines.split(",")
    os.makedirs(args.out, exist_ok=True)
    print(f"bound {args.bound}, median of {args.runs} runs, limit "
          f"{args.limit} s\n")
    print("| design | " + " | ".join(f"--prove --engine={e}" for e in engines)
          + " | ABC pdr |")
    print("|---" * (len(engines) + 2) + "|")
    for design in designs:
        name, btor2, aig = prepare(design, args.out)
        cells = []
        for engine in engines:
            out, status, secs = timed(
                [args.tool, "--prove", f"--engine={engine}",
                 f"--bound={args.bound}", btor2], args.runs, args.limit)
            cells.append(cell(secs is not None and bmc_answer(out, status),
                              secs, args.limit))
        out, _, secs = timed(
            ["berkeley-abc", "-c",
             f"read_aiger {aig}; fold; logic; undc; strash; zero; pdr; "
             "print_status"], args.runs, args.limit)
        cells.append(cell(secs is not None and abc_answer(out), secs,
                          args.limit))
        print(f"| {name} | " + " | ".join(cells) + " |", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
