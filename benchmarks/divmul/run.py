#!/usr/bin/env python3
# Times btor2-bmc beside btormc on the multiplier and divider models of this
# folder, checks that both give the same answer and prints the median wall
# time of each, as a table for docs/sat-backend.md.
#
# Usage: run.py --btormc=PATH --tool=PATH [--runs=N] [--timeout=S]
#               [--extra=ARG]... [MODEL@BOUND...]
import argparse
import os
import re
import statistics
import subprocess
import time

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT = ["mulref64@20", "mulcomm64@4", "mulwide@8", "divrem10@1",
           "sdivrem12@1", "divcex64@8"]


def timed(cmd, limit):
    start = time.perf_counter()
    try:
        out = subprocess.run(cmd, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, text=True,
                             timeout=limit).stdout
    except subprocess.TimeoutExpired:
        return None, "timeout"
    return time.perf_counter() - start, out


def tool_answer(out):
    if out == "timeout":
        return out
    m = re.search(r"fails at step (\d+)", out)
    return f"cex@{m.group(1)}" if m else "none"


def btormc_answer(out):
    if out == "timeout":
        return out
    if not out.startswith("sat"):
        return "none"
    frames = re.findall(r"^@(\d+)", out, re.M)
    return f"cex@{frames[-1]}"


def median(times, limit):
    if None in times:
        return f"> {limit:g}"
    return f"{statistics.median(times):.3f}"


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--btormc", required=True)
    p.add_argument("--tool", required=True)
    p.add_argument("--runs", type=int, default=3)
    p.add_argument("--timeout", type=float, default=120)
    p.add_argument("--extra", action="append", default=[])
    p.add_argument("models", nargs="*", default=DEFAULT)
    a = p.parse_args()
    print("| model | bound | btormc | btor2-bmc | btormc s | btor2-bmc s |")
    print("|---|---:|---|---|---:|---:|")
    for entry in a.models:
        name, bound = entry.rsplit("@", 1)
        path = name if name.endswith(".btor2") else os.path.join(
            HERE, name + ".btor2")
        theirs, ours = [], []
        for _ in range(a.runs):
            t, out_t = timed([a.btormc, "-kmax", bound, path], a.timeout)
            theirs.append(t)
            t, out_o = timed([a.tool, f"--bound={bound}"] + a.extra + [path],
                             a.timeout)
            ours.append(t)
        answer_t, answer_o = btormc_answer(out_t), tool_answer(out_o)
        flag = "" if "timeout" in (answer_t, answer_o) or \
            answer_t == answer_o else " DIFFERENT"
        print(f"| {os.path.basename(name)} | {bound} | {answer_t} | "
              f"{answer_o}{flag} | {median(theirs, a.timeout)} | "
              f"{median(ours, a.timeout)} |", flush=True)


if __name__ == "__main__":
    main()
