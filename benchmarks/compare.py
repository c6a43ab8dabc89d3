#!/usr/bin/python3
"""Compares the store operations of two builds of the benchmark suite: wall
time in alternating rounds, and instructions from callgrind.

Usage: compare.py BEFORE_BINARY AFTER_BINARY BEFORE_LABEL AFTER_LABEL \
           BENCHMARKS_MD [ROUNDS]

Both binaries must be built from the same benchmark sources, against the
two libraries compared. Each round runs the store benchmarks once with each
binary, the order swapped every round, so that a change in the machine's
load falls on both sides alike; a ratio is taken per round, after over
before, and the rounds give its median and range. ROUNDS defaults to 10.

Writes the result to BENCHMARKS_MD from the line report.COMPARISON_MARK on
(appending it when the file has none), where report.py keeps it.
"""

import json
import platform
import statistics
import subprocess
import sys
import time

import callgrind
import report

COMPARED = [
    "store/record/class",
    "store/record/step-by-step/1000",
    "store/record/step-by-step/100000",
    "store/ensureStep/step-by-step/1000",
    "store/ensureStep/step-by-step/100000",
    "store/ensureStep/one-call/1000",
    "store/ensureStep/one-call/100000",
    "store/ensureStep/no-signals/1000000",
    "store/addSignal/0",
    "store/addSignal/1000",
    "store/addSignal/10000",
    "store/addSignal/100000",
    # Code that did not change, as a check on the method: its ratio must
    # stay within the noise of 1.
    "store/lookup/class",
]


def run_once(binary):
    """Nanoseconds per operation of each compared benchmark, by name."""
    names = "|".join(COMPARED)
    result = subprocess.run(
        [
            binary,
            f"--benchmark_filter=^({names})(/manual_time)?$",
            "--benchmark_min_time=0.2",
            "--benchmark_format=json",
        ],
        check=True,
        capture_output=True,
        text=True,
    )
    runs = {}
    for b in json.loads(result.stdout)["benchmarks"]:
        name = report.base_name(b["name"])
        if "error_message" in b:
            sys.exit(f"{binary}: {name}: {b['error_message']}")
        runs[name] = report.ns(b) / b["ops"]
    return runs


def duration(ns):
    """NS nanoseconds in a unit that keeps the figure short."""
    for unit, scale in (("ms", 1e6), ("us", 1e3)):
        if ns >= 10 * scale:
            return f"{ns / scale:.1f} {unit}"
    return f"{ns:.1f} ns"


def operation(name):
    """What one operation of the benchmark NAME is."""
    for kind, op in (
        ("/record/", "one record"),
        ("/lookup/", "one lookup"),
        ("/addSignal/", "one call"),
    ):
        if kind in name:
            return op
    return "one new step"


def section(before, after, ir_before, ir_after, labels, rounds):
    b_label, a_label = labels
    out = [
        report.COMPARISON_MARK,
        "## The store before and after keeping a trace whole on failure\n",
        f"Before: the library at {b_label}; after: at {a_label}. The change "
        "makes addSignal reserve every row and the signal list "
        "(geometrically) before it changes any, and ensureStep reserve the "
        "step table and build the new rows in a table of their own before "
        "moving them in. What that changes in the work: growing by one step "
        "(ensureStep step by step, and record creating each step) builds one "
        "row instead of a prototype and a copy of it; growing by many steps "
        "in one call adds a temporary table and a move of every new row; "
        "addSignal walks the rows twice, reserving on the first pass and "
        "appending on the second, where it walked them once, so it executes "
        "fewer instructions but touches every row's memory twice (the blocks "
        "it takes are the same: one per row, of the same size), the likely "
        "reason why its wall time rises while its instruction count falls. "
        "record and lookup "
        "into existing steps did not change and are there as a check on the "
        "method. Both sides run the same benchmark sources. Wall "
        f"time: {rounds} rounds, each running every benchmark once per "
        "side (0.2 s minimum) with the order of the sides swapped every "
        "round; the ratio after/before is taken per round, and its median "
        "and min-max over the rounds are shown. Instructions: callgrind on "
        "the measured region, one iteration, exact. Measured on "
        f"{report.cpu_model()}, {platform.system()} {platform.release()}, "
        f"shared with other builds, on {time.strftime('%Y-%m-%d %H:%M %Z')} "
        "with `benchmarks/compare.sh`.\n",
        "| benchmark | op | before, per op | after, per op | after/before "
        "(median) | min-max | before Ir/op | after Ir/op | Ir after/before |",
        "|---|---|---:|---:|---:|---:|---:|---:|---:|",
    ]
    for name in COMPARED:
        ratios = [a / b for a, b in zip(after[name], before[name])]
        out.append(
            f"| {name} | {operation(name)} | "
            f"{duration(statistics.median(before[name]))} | "
            f"{duration(statistics.median(after[name]))} | "
            f"{statistics.median(ratios):.3f} | "
            f"{min(ratios):.3f}-{max(ratios):.3f} | "
            f"{ir_before[name]:.1f} | {ir_after[name]:.1f} | "
            f"{ir_after[name] / ir_before[name]:.3f} |"
        )
    out.append("")
    return "\n".join(out) + "\n"


def main():
    if len(sys.argv) not in (6, 7):
        sys.exit(__doc__)
    before_bin, after_bin, b_label, a_label, md = sys.argv[1:6]
    rounds = int(sys.argv[6]) if len(sys.argv) == 7 else 10
    before = {n: [] for n in COMPARED}
    after = {n: [] for n in COMPARED}
    for r in range(rounds):
        sides = [(before_bin, before), (after_bin, after)]
        for binary, into in sides if r % 2 == 0 else reversed(sides):
            for name, t in run_once(binary).items():
                into[name].append(t)
        print(f"round {r + 1} of {rounds} done", file=sys.stderr)
    ir_before = callgrind.count_all(before_bin, COMPARED)
    ir_after = callgrind.count_all(after_bin, COMPARED)

    text = section(before, after, ir_before, ir_after, (b_label, a_label),
                   rounds)
    try:
        with open(md) as f:
            old = f.read()
    except OSError:
        old = ""
    at = old.find(report.COMPARISON_MARK)
    kept = old[:at] if at >= 0 else old + ("\n" if old else "")
    with open(md, "w") as f:
        f.write(kept + text)
    print(text, end="")


if __name__ == "__main__":
    main()
