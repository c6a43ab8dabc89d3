#!/usr/bin/env python3
# Times btor2-bmc beside btormc on the models of this folder and the shared
# ones, and checks that they find the same verdict and depth; ad-hoc
# measurements for docs/sat-backend.md. Each run is repeated and the median
# wall time kept.
#
# Usage: compare.py BTOR2-BMC BTORMC [--runs=N] [--extra=ARG]... [MODEL@BOUND...]
# A model named with its extension (.btor or .btor2) is taken as it is.
import argparse
import os
import re
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
# The shared models, beside the repository.
SHARED = os.path.normpath(os.path.join(HERE, "..", "..", "..", "shared",
                                      "btor2"))
DEFAULT = [
    "mul64@20", "mac@25", "mac@50", "macmiter@20", "shifters@25",
    "shifters81@12", "shifters81@30", "counter@200", "counter@800",
    f"{SHARED}/ponylink-slaveTXlen-sat@40", f"{SHARED}/count4@20",
    f"{SHARED}/twocount32@20", f"{SHARED}/factorial4even@20",
]


def model_path(name):
    if name.endswith((".btor", ".btor2")):
        return name
    return name + ".btor2" if os.path.isabs(name) else os.path.join(
        HERE, name + ".btor2")


def timed(cmd):
    start = time.perf_counter()
    out = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                         text=True, timeout=600).stdout
    return time.perf_counter() - start, out


def ours_answer(out):
    m = re.search(r"fails at step (\d+)", out)
    return f"cex@{m.group(1)}" if m else "none"


def btormc_answer(out):
    if not out.startswith("sat"):
        return "none"
    frames = re.findall(r"^@(\d+)", out, re.M)
    return f"cex@{frames[-1]}"


def main():
    p = argparse.ArgumentParser()
    p.add_argument("ours")
    p.add_argument("btormc")
    p.add_argument("--runs", type=int, default=3)
    p.add_argument("--extra", action="append", default=[])
    p.add_argument("models", nargs="*", default=DEFAULT)
    a = p.parse_intermixed_args()
    ratios = []
    print("| model | bound | btormc | btor2-bmc | btormc s | btor2-bmc s "
          "| ratio |")
    print("|---|---|---|---|---|---|---|")
    for entry in a.models:
        name, bound = entry.rsplit("@", 1)
        path = model_path(name)
        theirs, ours = [], []
        for _ in range(a.runs):
            t, out_t = timed([a.btormc, "-kmax", bound, path])
            theirs.append(t)
            t, out_o = timed([a.ours, f"--bound={bound}"] + a.extra + [path])
            ours.append(t)
        mt, mo = statistics.median(theirs), statistics.median(ours)
        ratios.append(mt / mo)
        print(f"| {os.path.basename(name)} | {bound} | {btormc_answer(out_t)} "
              f"| {ours_answer(out_o)} | {mt:.3f} | {mo:.3f} | "
              f"{mt / mo:.2f} |")
    print(f"\nmedian ratio {statistics.median(ratios):.2f}, "
          f"minimum {min(ratios):.2f}")


if __name__ == "__main__":
    sys.exit(main())
