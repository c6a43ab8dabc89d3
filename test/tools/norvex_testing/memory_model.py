# ===- memory_model.py - Memories of any size, safe or not ----------------===#
#
# Writes to standard output a BTOR2 model with one memory of 2^INDEX cells
# of WIDTH bits, zero at step 0, written at an input address when an input
# says so, whose answer is known by construction:
#
#   zero      written with zero; a read at an input address is never
#             non-zero: safe.
#   late      written with one once a counter from 0 has reached DEPTH (it
#             stops there), so a read gives one first at step DEPTH + 1.
#   tag       (WIDTH is INDEX) each cell written with its own address; a
#             read is 0 or its address: safe.
#   tag-bug   the same, but address 0 is written with 1: a read of it at
#             step 1 fails.
#   register  written with zero; a register takes a read at every step and
#             must stay zero: safe, but the read reaches the property a
#             step later.
#
#   memory-model.py KIND INDEX WIDTH [DEPTH]
#
# ===----------------------------------------------------------------------===#

import sys

KINDS = ("zero", "late", "tag", "tag-bug", "register")


def model(kind, index, width, depth):
    lines = ["1 sort bitvec 1", f"2 sort bitvec {index}",
             f"3 sort bitvec {width}", "4 sort array 2 3", "5 zero 3",
             "6 state 4 mem", "7 init 4 6 5", "8 input 2 wa", "9 input 1 we",
             "10 input 2 ra", "11 read 3 6 10"]
    data = 5
    if kind == "late":
        lines += ["20 sort bitvec 8", "21 state 20 count", "22 zero 20",
                  "23 init 20 21 22", f"24 constd 20 {depth}",
                  "25 eq 1 21 24", "26 inc 20 21", "27 ite 20 25 21 26",
                  "28 next 20 21 27", "29 one 3", "30 ite 3 25 29 5"]
        data = 30
    elif kind in ("tag", "tag-bug"):
        assert width == index
        data = 8
        if kind == "tag-bug":
            lines += ["20 zero 2", "21 eq 1 8 20", "22 inc 2 8",
                      "23 ite 2 21 22 8"]
            data = 23
    lines += [f"40 write 4 6 8 {data}", "41 ite 4 9 40 6", "42 next 4 6 41"]
    if kind in ("tag", "tag-bug"):
        lines += ["43 neq 1 11 5", "44 neq 1 11 10", "45 and 1 43 44",
                  "46 bad 45"]
    elif kind == "register":
        lines += ["43 state 3 reg", "44 init 3 43 5", "45 next 3 43 11",
                  "46 neq 1 43 5", "47 bad 46"]
    else:
        lines += ["43 neq 1 11 5", "44 bad 43"]
    return "\n".join(lines) + "\n"


def main():
    args = sys.argv[1:]
    if len(args) not in (3, 4) or args[0] not in KINDS:
        print("usage: memory-model.py " + "|".join(KINDS) +
              " INDEX WIDTH [DEPTH]", file=sys.stderr)
        return 2
    depth = int(args[3]) if len(args) == 4 else 0
    sys.stdout.write(model(args[0], int(args[1]), int(args[2]), depth))
    return 0
