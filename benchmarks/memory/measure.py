#!/usr/bin/env python3
"""Measures the wall time and the peak resident memory of btor2-bmc, and of
btormc beside it when given, on models at given bounds.

    measure.py TOOL [--btormc=PATH] [--extra=OPTS] [--limit-mb=N] MODEL@BOUND...

Each run is `TOOL --bound=BOUND [OPTS] MODEL` (`btormc -kmax BOUND
MODEL`), its wall time and peak as benchmarks/common.py measures them, with
its address space limited when --limit-mb is given; the table gives the
answer (the step of a counterexample, or none), seconds and megabytes of
each."""

import argparse
import os
import sys

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(
    __file__))))
import common  # noqa: E402


def run(command, limit_mb, timeout):
    done = common.run(command, timeout, peak=True, limit_mb=limit_mb)
    if done.status is None:
        return "timeout", float(timeout), 0.0
    answer = common.bmc_answer(done.status, done.stdout)
    text = common.cex_text(answer) if answer.kind != "error" else \
        f"exit {done.status}"
    return text, done.wall, done.peak / 1024


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tool")
    parser.add_argument("runs", nargs="+", metavar="MODEL@BOUND")
    parser.add_argument("--btormc")
    parser.add_argument("--extra", default="")
    parser.add_argument("--limit-mb", type=int, default=0)
    parser.add_argument("--timeout", type=int, default=120)
    args = parser.parse_args()
    print("| model | bound | btor2-bmc | s | MB | btormc s | MB |")
    print("|---|---:|---|---:|---:|---:|---:|")
    for item in args.runs:
        model, bound = item.rsplit("@", 1)
        answer, wall, mb = run([args.tool, f"--bound={bound}"] +
                               args.extra.split() + [model], args.limit_mb,
                               args.timeout)
        peer = ""
        if args.btormc:
            _, pwall, pmb = run([args.btormc, "-kmax", bound, model],
                                args.limit_mb, args.timeout)
            peer = f"{pwall:.2f} | {pmb:.0f}"
        name = model.rsplit("/", 1)[-1]
        print(f"| {name} | {bound} | {answer} | {wall:.2f} | {mb:.0f} | "
              f"{peer} |", flush=True)


if __name__ == "__main__":
    main()
