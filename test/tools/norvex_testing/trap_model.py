# ===- trap_model.py - A counter that reaches a bad value late ------------===#
#
# Writes to standard output a BTOR2 model whose shortest counterexample is
# at step DEPTH: a WIDTH-bit counter from 0 that steps by one when its
# input "go" is high (always, without --input) and whose value DEPTH is bad.
# With --input a second bad property, never reachable, asks for an odd
# value of a counter that steps by two, which only an invariant excludes.
#
#   trap-model.py DEPTH WIDTH [--input]
#
# ===----------------------------------------------------------------------===#

import sys


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    depth, width = int(args[0]), int(args[1])
    assert depth < 1 << width
    with_input = "--input" in sys.argv[1:]
    lines = ["1 sort bitvec 1", f"2 sort bitvec {width}",
             "3 state 2 count", "4 zero 2", "5 init 2 3 4"]
    if with_input:
        lines += ["6 input 1 go", "7 inc 2 3", "8 ite 2 6 7 3",
                  "9 next 2 3 8"]
    else:
        lines += ["6 one 1", "7 inc 2 3", "8 ite 2 6 7 3", "9 next 2 3 8"]
    lines += [f"10 constd 2 {depth}", "11 eq 1 3 10", "12 bad 11"]
    if with_input:
        lines += ["13 state 2 even", "14 init 2 13 4", "15 one 2",
                  "16 add 2 13 15", "17 add 2 16 15", "18 next 2 13 17",
                  "19 slice 1 13 0 0", "20 bad 19"]
    print("\n".join(lines))

