#!/usr/bin/env python3
# ===- frames.py - IC3's frames and time beside ABC's pdr on our AIGER ----===#
#
# For each design (Verilog, made into BTOR2 by Yosys as run.py does, or
# BTOR2 as it is) writes the checker's own AIGER file with `--aiger`, then
# runs `btor2-bmc --algorithm=ic3 -v` (the frames it completed, the clauses
# and frame of its invariant, its time), ABC's pdr on that AIGER file (its
# frames and time) and `btor2-bmc --prove`. One run each, under a time
# limit and a 4 GB address-space limit.
#
#   frames.py [--tool=FILE] [--limit=S] [--out=DIR] [--no-prove]
#             [--extra=ARG]... [DESIGN...]
#
# Without designs it takes benchmarks/prove/ic3/*. --extra passes an
# argument to both checker runs (a hidden switch, to measure what a
# technique buys). Prints a Markdown table and, for the designs pdr proves,
# the median and worst ratio of pdr's time to --prove's (to IC3's with
# --no-prove). Not part of the test suite: it is a measurement.
#
# ===----------------------------------------------------------------------===#

import argparse
import glob
import os
import re
import statistics
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(
    os.path.abspath(__file__))))
sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.join(ROOT, "benchmarks"))
import common  # noqa: E402

LIMIT_MB = 4000
PDR = "read_aiger {}; logic; undc; strash; fold; zero; pdr; print_status"


def prepare(design, tool, out):
    """Returns the name, BTOR2 file and AIGER file of the design."""
    name, ext = os.path.splitext(os.path.basename(design))
    base = os.path.join(out, name)
    btor2 = design
    if ext == ".v":
        btor2 = base + ".btor2"
        subprocess.run(
            ["yosys", "-q", "-p",
             f"read_verilog -formal {design}; prep -top {name}; "
             f"write_btor {btor2}"], check=True)
    subprocess.run([tool, "--algorithm=bmc", "--bound=0",
                    f"--aiger={base}.aig", btor2],
                   stdout=subprocess.DEVNULL)
    return name, btor2, base + ".aig"


def ic3(tool, btor2, extra, limit):
    """IC3's answer as (text, seconds or None)."""
    run = common.run([tool, "--algorithm=ic3", "-v", "--bound=1000000"] +
                     extra + [btor2], limit, limit_mb=LIMIT_MB)
    frames = re.findall(r"step (\d+): IC3", run.stderr)
    last = frames[-1] if frames else "0"
    proved = re.search(r"invariant of (\d+) clauses?, frame (\d+)", run.stdout)
    if run.status is None:
        return f"> {limit} s at frame {last}", None
    if proved:
        return (f"{last} frames, {proved.group(1)} clauses at frame "
                f"{proved.group(2)}", run.wall)
    answer = common.bmc_answer(run.status, run.stdout)
    if answer.kind == "counterexample":
        return f"cex at {answer.step}", run.wall
    return answer.kind, run.wall


def pdr(aig, limit):
    """pdr's answer as (text, seconds or None, proved)."""
    run = common.run(["berkeley-abc", "-c", PDR.format(aig)], limit,
                     limit_mb=LIMIT_MB)
    if run.status is None:
        return f"> {limit} s", None, False
    answer = common.abc_answer(run.stdout)
    frames = re.search(r"Frames = (\d+)", run.stdout)
    frames = frames.group(1) if frames else "?"
    if answer.kind == "counterexample":
        return f"cex at {answer.step}", run.wall, False
    return f"{answer.kind}, frame {frames}", run.wall, \
        answer.kind == "proved"


def prove(tool, btor2, extra, limit):
    run = common.run([tool, "--prove", "--bound=1000000"] + extra + [btor2],
                     limit, limit_mb=LIMIT_MB)
    if run.status is None:
        return f"> {limit} s", None
    answer = common.bmc_answer(run.status, run.stdout)
    return answer.kind, run.wall


def secs(s):
    return "-" if s is None else f"{s:.2f} s"


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--tool",
                        default=os.path.join(ROOT, "build/bin/btor2-bmc"))
    parser.add_argument("--limit", type=int, default=60)
    parser.add_argument("--out", default=os.path.join(ROOT, "build/frames"))
    parser.add_argument("--no-prove", action="store_true")
    parser.add_argument("--extra", action="append", default=[])
    parser.add_argument("designs", nargs="*")
    args = parser.parse_args()
    designs = args.designs or sorted(
        glob.glob(os.path.join(ROOT, "benchmarks/prove/ic3/*")))
    os.makedirs(args.out, exist_ok=True)
    extra = " ".join(args.extra)
    print(f"limit {args.limit} s{', ' + extra if extra else ''}\n")
    head = "| design | IC3 | IC3 time | pdr | pdr time |"
    if not args.no_prove:
        head += " --prove | --prove time |"
    print(head)
    print("|---" * (head.count("|") - 1) + "|")
    ratios = []
    for design in designs:
        name, btor2, aig = prepare(design, args.tool, args.out)
        ours, ours_s = ic3(args.tool, btor2, args.extra, args.limit)
        theirs, theirs_s, theirs_proved = pdr(aig, args.limit)
        row = f"| {name} | {ours} | {secs(ours_s)} | {theirs} | " \
              f"{secs(theirs_s)} |"
        mine = ours_s
        if not args.no_prove:
            answer, mine = prove(args.tool, btor2, args.extra, args.limit)
            row += f" {answer} | {secs(mine)} |"
        print(row, flush=True)
        if theirs_proved and theirs_s <= 10:
            ratios.append(theirs_s / mine if mine else 0.0)
    if ratios:
        print(f"\npdr time / ours on the {len(ratios)} designs pdr proves "
              f"within 10 s: median {statistics.median(ratios):.2f}, worst "
              f"{min(ratios):.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
