#!/usr/bin/env python3
"""Measures the wall time and the peak resident memory of btor2-bmc, and of
btormc beside it when given, on models at given bounds.

    measure.py TOOL [--btormc=PATH] [--extra=OPTS] [--limit-mb=N] MODEL@BOUND...

Each run is `/usr/bin/time -f '%e %M' TOOL --bound=BOUND [OPTS] MODEL`
(`btormc -kmax BOUND MODEL`), under `ulimit -v` when --limit-mb is given;
the table gives the answer (the
step of a counterexample, or none), seconds and megabytes of each."""

import argparse
import re
import subprocess


def run(command, limit_mb, timeout):
    prefix = f"ulimit -v {limit_mb * 1024}; " if limit_mb else ""
    shell = prefix + "exec /usr/bin/time -f '%e %M' " + " ".join(command)
    try:
        done = subprocess.run(["bash", "-c", shell], capture_output=True,
                              text=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return "timeout", float(timeout), 0.0
    times = re.findall(r"^([0-9.]+) ([0-9]+)$", done.stderr, re.M)
    wall, kb = (float(times[-1][0]), int(times[-1][1])) if times else (0, 0)
    found = re.search(r"fails at step (\d+)|^(no counterexample)",
                      done.stdout, re.M)
    answer = (f"cex@{found.group(1)}" if found and found.group(1) else
              "none" if found else f"exit {done.returncode}")
    if done.returncode not in (0, 1):
        answer = f"exit {done.returncode}: {answer}"
    return answer, wall, kb / 1024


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
        answer, wall, mb = run([args.tool, f"--bound={bound}", args.extra,
                                model], args.limit_mb, args.timeout)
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
