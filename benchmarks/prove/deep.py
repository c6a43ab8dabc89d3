#!/usr/bin/env python3
# ===- deep.py - Deep proofs and deep counterexamples, timed --------------===#
#
# Writes BTOR2 models whose answer lies deep and times btor2-bmc on them,
# and btormc where one is given:
#
#   shift-zero N W  N stages of W bits, all 0 at first, a 0 shifted in; the
#                   last stage must stay 0
#   shift-hold N W  the same, the first stage keeping its value; the last
#                   stage must equal the first
#   shift-twin N W  two such registers shifting in the same input; their
#                   last stages must be equal
#   counter D W     a W-bit counter from 0 that steps while an input
#                   allows; it must not reach D
#
# The shift registers hold, and k-induction proves them at k = N - 1 or N
# and no smaller k: from free states a difference N - 1 stages back takes
# that long to reach the last stage. The counter fails at step D.
#
#   deep.py [--tool=FILE] [--btormc=FILE] [--runs=R] [--limit=S]
#           [--out=DIR] [--variant=NAME=OPTIONS]... [MODEL...]
#
# A model is KIND:N[:W] (W 1 when left out), for instance shift-zero:1000
# or counter:1000:16, or a BTOR2 file, which every variant runs as its
# options say and btormc with --kind; without models it takes the shift registers of 1000
# and 3000 stages and counters to 500 and 1500. Each variant is a name and
# the options it gives btor2-bmc; a proof is asked for with --prove, a
# counterexample with --bound=D (bounded model checking alone) unless the
# variant's options say --prove. The defaults: for the shift registers
# `prove` (the portfolio) and `kind` (--prove --jobs=1, k-induction alone),
# for the counters `bmc` (--bound=D) and `prove` (--prove --bound=D).
# btormc runs with --kind for a proof, -kmax D for a counterexample.
# Prints a Markdown table: per model and tool the answer and the median
# wall time of R runs (after the first, which records the answer), the
# tools run in turns; a run past the limit is reported as such and not
# repeated. Not part of the test suite: it is a measurement.
#
# ===----------------------------------------------------------------------===#

import argparse
import os
import shlex
import statistics
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(HERE))
import common  # noqa: E402

DEFAULT_MODELS = ["shift-zero:1000", "shift-hold:1000", "shift-twin:1000",
                  "shift-zero:3000", "shift-hold:3000", "shift-twin:3000",
                  "counter:500:16", "counter:1500:16"]


class Writer:
    """Numbers the lines of a BTOR2 model."""

    def __init__(self):
        self.lines = []

    def add(self, text):
        self.lines.append(f"{len(self.lines) + 1} {text}")
        return len(self.lines)

    def text(self):
        return "\n".join(self.lines) + "\n"


def shift_register(kind, stages, width):
    """The text of a shift register model of the given kind."""
    w = Writer()
    word = w.add(f"sort bitvec {width}")
    bit = w.add("sort bitvec 1") if width != 1 else word
    zero = w.add(f"zero {word}")
    rows = [[w.add(f"state {word} {name}{i}") for i in range(stages)]
            for name in ("a", "b")[:2 if kind == "twin" else 1]]
    for row in rows:
        for state in row:
            w.add(f"init {word} {state} {zero}")
    first = {"zero": zero, "hold": rows[0][0]}.get(kind)
    if kind == "twin":
        first = w.add(f"input {word} in")
    for row in rows:
        w.add(f"next {word} {row[0]} {first}")
        for i in range(1, stages):
            w.add(f"next {word} {row[i]} {row[i - 1]}")
    other = {"zero": zero, "hold": rows[0][0]}.get(kind)
    if kind == "twin":
        other = rows[1][-1]
    w.add(f"bad {w.add(f'neq {bit} {rows[0][-1]} {other}')}")
    return w.text()


def counter(depth, width):
    """The text of a counter that an input steps, bad at depth."""
    w = Writer()
    bit = w.add("sort bitvec 1")
    word = w.add(f"sort bitvec {width}")
    # btormc wants an init's value before the state.
    zero = w.add(f"zero {word}")
    count = w.add(f"state {word} count")
    w.add(f"init {word} {count} {zero}")
    step = w.add(f"input {bit} step")
    plus = w.add(f"add {word} {count} {w.add(f'one {word}')}")
    w.add(f"next {word} {count} {w.add(f'ite {word} {step} {plus} {count}')}")
    target = w.add(f"constd {word} {depth}")
    w.add(f"bad {w.add(f'eq {bit} {count} {target}')}")
    return w.text()


def make(name, out):
    """Writes the model that name describes (KIND:SIZE[:WIDTH]); returns its
    path, its depth and whether it holds. A name that is a BTOR2 file is
    that file, of depth and answer unknown."""
    if name.endswith((".btor", ".btor2")):
        return name, None, None
    fields = name.split(":")
    kind, size = fields[0], int(fields[1])
    width = int(fields[2]) if len(fields) > 2 else 1
    path = os.path.join(out, name.replace(":", "-") + ".btor2")
    if kind.startswith("shift-"):
        text, holds = shift_register(kind[len("shift-"):], size, width), True
    elif kind == "counter":
        text, holds = counter(size, width), False
    else:
        sys.exit(f"deep.py: not a kind of model: {kind}")
    with open(path, "w") as f:
        f.write(text)
    return path, size, holds


def answer_of(tool, run, holds):
    if run.status is None:
        return None
    if tool == "btormc":
        answer = common.btormc_answer(run.status, run.stdout)
        if answer.kind == "none" and holds is not False:
            return "proved"
        return common.cex_text(answer)
    answer = common.bmc_answer(run.status, run.stdout)
    if answer.kind == "counterexample":
        return common.cex_text(answer)
    return common.answer_text(answer)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--tool",
                        default=os.path.join(ROOT, "build/bin/btor2-bmc"))
    parser.add_argument("--btormc")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--limit", type=int, default=60)
    parser.add_argument("--out", default=os.path.join(ROOT, "build/deep"))
    parser.add_argument("--variant", action="append", default=[])
    parser.add_argument("models", nargs="*")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    given = [v.split("=", 1) for v in args.variant]
    print(f"median of {args.runs} runs, limit {args.limit} s\n")
    print("| model | tool | answer | wall |\n|---|---|---|---:|")
    for model in args.models or DEFAULT_MODELS:
        path, depth, holds = make(model, args.out)
        label = os.path.basename(model)
        variants = given or ([("bmc", ""), ("prove", "--prove")]
                             if holds is False else
                             [("prove", "--prove"),
                              ("kind", "--prove --jobs=1")])
        commands = []
        for name, options in variants:
            extra = shlex.split(options)
            if holds is False:
                extra.append(f"--bound={depth}")
            commands.append((name, [args.tool] + extra + [path]))
        if args.btormc:
            commands.append(("btormc", [args.btormc] + (
                ["-kmax", str(depth)] if holds is False else
                ["--kind", "-kmax", str((depth or 1000) + 1)]) + [path]))
        times = {name: [] for name, _ in commands}
        answers = {}
        for turn in range(args.runs):
            for name, command in commands:
                if name in answers and answers[name] is None:
                    continue
                run = common.run(command, args.limit, limit_mb=4000)
                if turn == 0:
                    answers[name] = answer_of(
                        "btormc" if name == "btormc" else "btor2-bmc", run,
                        holds)
                if run.wall is not None:
                    times[name].append(run.wall)
        for name, _ in commands:
            if answers[name] is None:
                print(f"| {label} | {name} | | > {args.limit} s |")
                continue
            wall = statistics.median(times[name])
            print(f"| {label} | {name} | {answers[name]} | {wall:.3f} s |",
                  flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
