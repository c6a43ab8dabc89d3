#!/usr/bin/env python3
# ===- ring.py - A large model for timing Z3's check ----------------------===#
#
# Writes to standard output a model of 200 64-bit states in a ring, each
# multiplied by the next one, xored with a counter and incremented at every
# step; the bad property is "the counter reaches 30", so the counterexample
# has 31 steps of 200 multiplications each, all of which Z3's check of the
# unfolded model evaluates.
#
#   ring.py > ring.btor2
#
# ===----------------------------------------------------------------------===#

STATES = 200
DEPTH = 30


def main():
    lines = ["1 sort bitvec 64", "2 sort bitvec 1", "3 zero 1", "4 one 1",
             "5 state 1 c", "6 init 1 5 3", "7 add 1 5 4", "8 next 1 5 7"]
    ids = iter(range(9, 10**9))
    states = []
    for i in range(STATES):
        s = next(ids)
        lines += [f"{s} state 1 r{i}", f"{next(ids)} init 1 {s} 3"]
        states.append(s)
    for i, s in enumerate(states):
        m, x, a = next(ids), next(ids), next(ids)
        lines += [f"{m} mul 1 {s} {states[(i + 1) % STATES]}",
                  f"{x} xor 1 {m} 5", f"{a} add 1 {x} 4",
                  f"{next(ids)} next 1 {s} {a}"]
    k, e = next(ids), next(ids)
    lines += [f"{k} constd 1 {DEPTH}", f"{e} eq 2 5 {k}",
              f"{next(ids)} bad {e}"]
    print("\n".join(lines))


if __name__ == "__main__":
    main()
