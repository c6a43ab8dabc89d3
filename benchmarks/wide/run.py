#!/usr/bin/env python3
# ===- run.py - Time btor2-bmc beside btormc on wide datapaths ------------===#
#
# Runs btor2-bmc (--bound=N) and btormc (-kmax N) on each model of this
# folder, or on models given by path (those of benchmarks/divmul, say),
# checks that both give the same verdict (a counterexample at the same
# step, or none) and the one written in the model's header, and prints
# a Markdown table of the median wall times and the ratio btormc /
# btor2-bmc, then the median and the minimum ratio. The two tools run in
# turn, one run each per round; a model that both answer in under 50 ms
# gets 31 rounds. A run that exceeds the timeout is not repeated; its row
# reads "> T" and counts in no ratio.
#
#   run.py --tool=BTOR2-BMC --btormc=BTORMC [--runs=3] [--timeout=S]
#          [--extra=ARG]... [MODEL@BOUND...]
#
# --extra passes an option to btor2-bmc (for example one that switches a
# rewrite off). btormc is built outside the project; give its path.
#
# ===----------------------------------------------------------------------===#

import argparse
import os
import re
import statistics
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(HERE))
import common  # noqa: E402
# Models whose runs all take under QUICK seconds are timed QUICK_RUNS times.
QUICK = 0.05
QUICK_RUNS = 31

DEFAULT = [
    "mul64-shiftadd@20", "ops64@8", "ops128@8", "ops129@8", "const0-129@8",
    "mulcomm64@4", "pow2-64@10", "const-muldiv32@6", "slices256@20",
    "ite128@8", "divrem-identity8@3", "factor64@2", "umulo64@2", "umulo96@2",
    "umulo129@2", "smulo64@2", "smulo96@2", "smulo129@2", "aes-mix16@8",
    "aes-rounds2@8", "aes-chain4@8", "aes-rom16@8",
]

EXPECTED = re.compile(r"^; .*(?:Expected|Answer): (?:a )?(?:counterexample at "
                      r"step (\d+)|no counterexample)", re.M)


def expected_answer(path):
    with open(path) as f:
        m = EXPECTED.search(f.read())
    if not m:
        sys.exit(f"{path}: no 'Expected:' or 'Answer:' in the header")
    return f"cex@{m.group(1)}" if m.group(1) else "none"


def timed(cmd, timeout):
    """Returns (wall seconds or None on timeout, exit status, standard
    output)."""
    run = common.run(cmd, timeout)
    return run.wall, run.status, run.stdout


def ours_answer(status, out):
    return common.cex_text(common.bmc_answer(status, out))


def btormc_answer(status, out):
    return common.cex_text(common.btormc_answer(status, out))


def measure(cmds, runs, timeout, answers):
    """Runs the commands in turn, one run of each per round, so that all see
    the same load; returns per command (median seconds or None, answer).
    When every command's first run takes under QUICK seconds, the rounds go
    on to QUICK_RUNS: a median of a few milliseconds swings with the load."""
    times = [[] for _ in cmds]
    verdicts = [None for _ in cmds]
    done = [False for _ in cmds]
    rounds = runs
    r = 0
    while r < rounds:
        for i, cmd in enumerate(cmds):
            if done[i]:
                continue
            t, status, out = timed(cmd, timeout)
            if t is None:
                done[i], verdicts[i] = True, "timeout"
                continue
            times[i].append(t)
            verdicts[i] = answers[i](status, out)
        if r == 0 and all(t and t[0] < QUICK for t in times):
            rounds = max(rounds, QUICK_RUNS)
        r += 1
    return [(statistics.median(t) if v != "timeout" else None, v)
            for t, v in zip(times, verdicts)]


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--tool", required=True, help="btor2-bmc")
    p.add_argument("--btormc", required=True)
    p.add_argument("--runs", type=int, default=3)
    p.add_argument("--timeout", type=float, default=60)
    p.add_argument("--extra", action="append", default=[])
    p.add_argument("models", nargs="*", default=DEFAULT)
    a = p.parse_args()
    ratios, failed = [], False
    print("| model | bound | answer | btor2-bmc s | btormc s "
          "| btormc / btor2-bmc |")
    print("|---|---:|---|---:|---:|---:|")
    for entry in a.models:
        name, bound = entry.rsplit("@", 1)
        path = name if name.endswith(".btor2") else os.path.join(
            HERE, name + ".btor2")
        want = expected_answer(path)
        (ours, ours_v), (theirs, theirs_v) = measure(
            [[a.tool, f"--bound={bound}"] + a.extra + [path],
             [a.btormc, "-kmax", bound, path]],
            a.runs, a.timeout, [ours_answer, btormc_answer])
        answers = {v for v in (ours_v, theirs_v) if v != "timeout"}
        answer = want
        if answers - {want}:
            answer = f"MISMATCH ({ours_v} / {theirs_v}, expected {want})"
            failed = True
        cell = lambda t: f"{t:.3f}" if t is not None else f"> {a.timeout:g}"
        ratio = "-"
        if ours is not None and theirs is not None:
            ratios.append(theirs / ours)
            ratio = f"{theirs / ours:.2f}"
        print(f"| {os.path.basename(name)} | {bound} | {answer} | {cell(ours)} | "
              f"{cell(theirs)} | {ratio} |", flush=True)
    if ratios:
        print(f"\nmedian ratio {statistics.median(ratios):.2f}, "
              f"minimum {min(ratios):.2f}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
