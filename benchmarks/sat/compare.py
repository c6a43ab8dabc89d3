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
import statistics
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(HERE))
import common  # noqa: E402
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
    run = common.run(cmd, 600)
    return run.wall, run.status, run.stdout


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
            t, status_t, out_t = timed([a.btormc, "-kmax", bound, path])
            theirs.append(t)
            t, status_o, out_o = timed([a.ours, f"--bound={bound}"] + a.extra +
                                       [path])
            ours.append(t)
        mt, mo = statistics.median(theirs), statistics.median(ours)
        ratios.append(mt / mo)
        theirs_answer = common.cex_text(common.btormc_answer(status_t, out_t))
        ours_answer = common.cex_text(common.bmc_answer(status_o, out_o))
        print(f"| {os.path.basename(name)} | {bound} | {theirs_answer} "
              f"| {ours_answer} | {mt:.3f} | {mo:.3f} | "
              f"{mt / mo:.2f} |")
    print(f"\nmedian ratio {statistics.median(ratios):.2f}, "
          f"minimum {min(ratios):.2f}")


if __name__ == "__main__":
    sys.exit(main())
