#!/usr/bin/env python3
# ===- watchdog.py - A watchdog whose only counterexample is deep ---------===#
#
# Writes a BTOR2 watchdog: a WIDTH-bit counter from 0 that counts up at
# every step unless kicked, and a kick (an input) that clears it only once
# the counter has reached OPEN, the start of the window in which kicks are
# taken, and with --key=xor only when a KEY input equals the counter xor
# 0xa5a5 as well, with --key=mul only when it equals the counter times
# 0xa5a5. The bad property is the counter reaching FAIL. A run
# reaches FAIL only by FAIL steps without a taken kick, so the shortest
# counterexample ends at step FAIL and no earlier step has one. With
# --down the counter counts down from FAIL instead, a taken kick reloads
# FAIL, and the counter reaching 0 is bad.
#
#   watchdog.py FAIL [--open=N] [--key=xor|mul] [--down] [--width=W]
#               [-o FILE]
#
# OPEN defaults to FAIL - 102: the counter is a constant up to step OPEN
# and depends on the kicks from step OPEN + 2 on.
#
# ===----------------------------------------------------------------------===#

import argparse
import sys


def model(fail, window, width, key, down):
    # Down, the count has run window steps once it is at most fail - window.
    lines = [
        f"; watchdog: fails at step {fail}, kicks taken from step {window}"
        + (f", with a key ({key})" if key else "")
        + (", counting down" if down else ""),
        "1 sort bitvec 1",
        f"2 sort bitvec {width}",
        f"3 constd 2 {fail}" if down else "3 zero 2",
        "4 state 2 count",
        "5 init 2 4 3",
        "6 input 1 kick",
        f"7 constd 2 {fail - window if down else window}",
        "8 ulte 1 4 7" if down else "8 ugte 1 4 7",
        "9 and 1 6 8",
    ]
    taken = 9
    if key:
        lines += [
            "10 input 2 key",
            f"11 consth 2 {0xa5a5 & (2**width - 1):x}",
            f"12 {key} 2 4 11",
            "13 eq 1 10 12",
            "14 and 1 9 13",
        ]
        taken = 14
    lines += [
        "20 one 2",
        "21 sub 2 4 20" if down else "21 add 2 4 20",
        f"22 ite 2 {taken} 3 21",
        "23 next 2 4 22",
        "24 zero 2" if down else f"24 constd 2 {fail}",
        "25 eq 1 4 24",
        "26 bad 25",
    ]
    return "\n".join(lines) + "\n"


def main():
    p = argparse.ArgumentParser()
    p.add_argument("fail", type=int)
    p.add_argument("--open", type=int)
    p.add_argument("--key", choices=["xor", "mul"])
    p.add_argument("--down", action="store_true")
    p.add_argument("--width", type=int, default=16)
    p.add_argument("-o", "--output")
    a = p.parse_args()
    window = a.open if a.open is not None else max(1, a.fail - 102)
    if not 0 < a.fail < 2**a.width or not 0 <= window <= a.fail:
        sys.exit("watchdog.py: need 0 < FAIL < 2^WIDTH and OPEN <= FAIL")
    text = model(a.fail, window, a.width, a.key, a.down)
    if a.output:
        with open(a.output, "w") as f:
            f.write(text)
    else:
        sys.stdout.write(text)


if __name__ == "__main__":
    main()
