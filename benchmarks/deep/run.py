#!/usr/bin/env python3
# ===- run.py - Deep counterexamples: btor2-bmc beside btormc -------------===#
#
# Times `btor2-bmc --bound=N` and `btormc -kmax N` in turn on models whose
# shortest counterexample ends at step N, checks that both find it there,
# and prints the median wall seconds, the peak resident memory of one more
# run of each, and the ratios btormc / btor2-bmc (above 1: btor2-bmc is the
# faster or the smaller).
#
#   run.py --tool=BTOR2-BMC --btormc=BTORMC [--runs=N] [--timeout=S]
#          [--limit-mb=MB] [--extra=OPTION]... [MODEL@N...]
#
# Without models it takes the watchdogs of this folder (watchdog.py writes
# them: watchdogN with kicks taken from count N - 102, earlyN from count 1,
# keyN and productN from count 0 with a key, the counter xor or times a
# constant, downN counting down from N, kicks taken from step 1) at
# N = 256, 500, 1104 and 1500. --extra
# passes a hidden switch to btor2-bmc. A run over the timeout is not
# repeated and counts in no ratio. Not part of the test suite.
#
# ===----------------------------------------------------------------------===#

import argparse
import os
import statistics
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(HERE))
import common  # noqa: E402

DEPTHS = [256, 500, 1104, 1500]
SHAPES = ["watchdog", "early", "key", "product", "down"]


def default_models():
    return [(os.path.join(HERE, f"{shape}{n}.btor2"), n)
            for shape in SHAPES for n in DEPTHS]


def parse_model(text):
    path, _, bound = text.rpartition("@")
    if not path or not bound.isdigit():
        sys.exit(f"run.py: '{text}' is not MODEL@BOUND")
    return path, int(bound)


def measure(command, reader, runs, timeout, limit_mb):
    """Returns (answer, median seconds or None, peak KiB or None)."""
    first = common.run(command, timeout=timeout, limit_mb=limit_mb)
    if first.status is None:
        return "timeout", None, None
    answer = common.cex_text(reader(first.status, first.stdout))
    walls = [first.wall]
    for _ in range(runs - 1):
        walls.append(common.run(command, timeout=timeout,
                                limit_mb=limit_mb).wall)
    peak = common.run(command, timeout=timeout, peak=True,
                      limit_mb=limit_mb).peak
    return answer, statistics.median(walls), peak


def ratio(a, b):
    return f"{a / b:.2f}" if a and b else ""


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--tool", required=True)
    p.add_argument("--btormc", required=True)
    p.add_argument("--runs", type=int, default=3)
    p.add_argument("--timeout", type=float, default=60)
    p.add_argument("--limit-mb", type=int, default=4000)
    p.add_argument("--extra", action="append", default=[])
    p.add_argument("models", nargs="*")
    a = p.parse_args()
    models = [parse_model(m) for m in a.models] or default_models()
    print("| model | bound | btor2-bmc | btormc | time btormc / ours "
          "| memory btormc / ours |")
    print("|---|---:|---|---|---:|---:|")
    wrong = 0
    for path, bound in models:
        ours = measure([a.tool, f"--bound={bound}"] + a.extra + [path],
                       common.bmc_answer, a.runs, a.timeout, a.limit_mb)
        theirs = measure([a.btormc, "-kmax", str(bound), path],
                         common.btormc_answer, a.runs, a.timeout,
                         a.limit_mb)
        expected = f"cex@{bound}"
        for name, result in (("btor2-bmc", ours), ("btormc", theirs)):
            if result[0] not in (expected, "timeout"):
                print(f"run.py: {name} answers {result[0]} on {path}, "
                      f"not {expected}", file=sys.stderr)
                wrong += 1

        def cell(result):
            answer, wall, peak = result
            if wall is None:
                return f"> {a.timeout:g} s"
            return f"{answer}, {wall:.3f} s, {peak / 1024:.1f} MB"

        name = os.path.splitext(os.path.basename(path))[0]
        print(f"| {name} | {bound} | {cell(ours)} | {cell(theirs)} | "
              f"{ratio(theirs[1], ours[1])} | {ratio(theirs[2], ours[2])} |",
              flush=True)
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
