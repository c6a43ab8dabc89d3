#!/usr/bin/env python3
# ===- aes.py - AES-like round pipelines with a word-level property -------===#
#
# Writes a BTOR2 model of an AES-like cipher datapath: a key register that
# starts at a constant and runs a key schedule (rotate, substitute, a
# round constant), and two copies of a state register that load the
# plaintext input xor the key on a load input and otherwise run one round:
# SubBytes (an S-box per byte, as a table of constants), ShiftRows (a byte
# shuffle), optionally MixColumns (xtime and xors of bytes), and the xor
# with the round key. The copies compute the same round in two ways: copy
# A on whole words (the state xor the key as one wide xor, a column as one
# 32-bit xor of rotations), copy B byte by byte (each byte sliced out first
# and xored on its own), so their terms differ while their bits are the
# same. The bad property is the copies differing; it never holds.
#
#   aes.py [--bytes=N] [--rounds=R] [--sbox=tree|chain] [--mix] [-o FILE]
#
# --bytes is the state's width in bytes (4 or 16), --rounds the rounds
# computed per step, --sbox the S-box as a tree of choices on the index
# bits (a ROM) or as a chain of comparisons with each index (a case
# statement).
#
# ===----------------------------------------------------------------------===#

import argparse
import sys


def sbox_table():
    # The AES S-box: the inverse in GF(2^8) followed by the affine map.
    def mul(a, b):
        r = 0
        while b:
            if b & 1:
                r ^= a
            a = ((a << 1) ^ (0x11B if a & 0x80 else 0)) & 0x1FF
            b >>= 1
        return r

    table = []
    for x in range(256):
        inv = 0 if x == 0 else next(y for y in range(1, 256) if mul(x, y) == 1)
        s = inv
        for k in range(1, 5):
            s ^= ((inv << k) | (inv >> (8 - k))) & 0xFF
        table.append(s ^ 0x63)
    return table


class Model:
    def __init__(self):
        self.lines = []
        self.next_id = 1
        self.sorts = {}
        self.consts = {}

    def add(self, text):
        nid = self.next_id
        self.next_id += 1
        self.lines.append(f"{nid} {text}")
        return nid

    def sort(self, width):
        if width not in self.sorts:
            self.sorts[width] = self.add(f"sort bitvec {width}")
        return self.sorts[width]

    def const(self, width, value):
        if (width, value) not in self.consts:
            self.consts[(width, value)] = self.add(
                f"constd {self.sort(width)} {value}")
        return self.consts[(width, value)]

    def op(self, name, width, *args):
        return self.add(f"{name} {self.sort(width)} " +
                        " ".join(str(a) for a in args))

    def slice(self, x, upper, lower):
        return self.op("slice", upper - lower + 1, x, upper, lower)

    def concat(self, parts):
        # parts[0] is the most significant.
        acc, width = parts[0][0], parts[0][1]
        for p, w in parts[1:]:
            width += w
            acc = self.op("concat", width, acc, p)
        return acc


def byte(m, x, i):
    return m.slice(x, 8 * i + 7, 8 * i)


def sbox(m, x, style, table):
    if style == "tree":
        level = [m.const(8, v) for v in table]
        for bit in range(8):
            b = m.slice(x, bit, bit)
            level = [m.op("ite", 8, b, level[2 * j + 1], level[2 * j])
                     for j in range(len(level) // 2)]
        return level[0]
    acc = m.const(8, table[255])
    for v in range(254, -1, -1):
        hit = m.op("eq", 1, x, m.const(8, v))
        acc = m.op("ite", 8, hit, m.const(8, table[v]), acc)
    return acc


def xtime(m, b):
    # b * 2 in GF(2^8): a shift, and 0x1b folded in when the top bit was set.
    shifted = m.concat([(m.slice(b, 6, 0), 7), (m.const(1, 0), 1)])
    top = m.slice(b, 7, 7)
    return m.op("xor", 8, shifted, m.op("ite", 8, top, m.const(8, 0x1B),
                                        m.const(8, 0)))


def shift_rows(n):
    # Byte i of the result is byte perm[i] of the input: column-major
    # bytes, row r rotated by r columns.
    cols = n // 4
    return [4 * ((c + r) % cols) + r for c in range(cols) for r in range(4)]


def round_words(m, s, key, n, style, mix, table):
    """Copy A: whole-word operations where they exist."""
    w = 8 * n
    perm = shift_rows(n)
    subbed = [sbox(m, byte(m, s, i), style, table) for i in range(n)]
    sb = m.concat([(subbed[i], 8) for i in reversed(range(n))])
    sr = m.concat([(byte(m, sb, perm[i]), 8) for i in reversed(range(n))])
    if mix:
        cols = []
        for c in range(n // 4):
            col = m.slice(sr, 32 * c + 31, 32 * c)
            xt = m.concat([(xtime(m, byte(m, col, i)), 8)
                           for i in reversed(range(4))])

            def rot(x, k):
                # Byte i of the result is byte (i + k) % 4 of x.
                return m.concat([(byte(m, x, (i + k) % 4), 8)
                                 for i in reversed(range(4))])

            acc = m.op("xor", 32, xt, rot(xt, 1))
            acc = m.op("xor", 32, acc, rot(col, 1))
            acc = m.op("xor", 32, acc, rot(col, 2))
            acc = m.op("xor", 32, acc, rot(col, 3))
            cols.append(acc)
        sr = m.concat([(cols[c], 32) for c in reversed(range(n // 4))])
    return m.op("xor", w, sr, key)


def round_bytes(m, s, key, n, style, mix, table):
    """Copy B: every byte on its own."""
    perm = shift_rows(n)
    sr = [sbox(m, byte(m, s, perm[i]), style, table) for i in range(n)]
    if mix:
        out = []
        for c in range(n // 4):
            a = sr[4 * c:4 * c + 4]
            for i in range(4):
                acc = m.op("xor", 8, xtime(m, a[i]), xtime(m, a[(i + 1) % 4]))
                acc = m.op("xor", 8, acc, a[(i + 1) % 4])
                acc = m.op("xor", 8, acc, a[(i + 2) % 4])
                acc = m.op("xor", 8, acc, a[(i + 3) % 4])
                out.append(acc)
        sr = out
    return m.concat([(m.op("xor", 8, sr[i], byte(m, key, i)), 8)
                     for i in reversed(range(n))])


def key_schedule(m, key, rcon, n, table):
    # The last word rotated, substituted and xored with the round constant
    # feeds a running xor over the words.
    words = [m.slice(key, 32 * i + 31, 32 * i) for i in range(n // 4)]
    last = words[-1]
    rot = m.concat([(byte(m, last, (i + 1) % 4), 8)
                    for i in reversed(range(4))])
    sub = m.concat([(sbox(m, byte(m, rot, i), "tree", table), 8)
                    for i in reversed(range(4))])
    t = m.op("xor", 32, sub, m.op("uext", 32, rcon, 24))
    out = []
    for wd in words:
        t = m.op("xor", 32, t, wd)
        out.append(t)
    return m.concat([(out[i], 32) for i in reversed(range(n // 4))])


def model(n, rounds, style, mix):
    table = sbox_table()
    m = Model()
    w = 8 * n
    one = m.sort(1)
    m.lines.insert(0, f"; AES-like pipeline: {n} bytes, {rounds} round(s) a "
                   f"step, S-box as a {style}" + (", MixColumns" if mix else "")
                   + "; two copies, words and bytes, compared.")
    m.lines.insert(1, f"; Written by benchmarks/wide/aes.py --bytes={n} "
                   f"--rounds={rounds} --sbox={style}" + (" --mix" if mix else ""))
    m.lines.insert(2, "; Expected: no counterexample (bound 8).")
    sw = m.sort(w)
    s8 = m.sort(8)
    pt = m.add(f"input {sw} plaintext")
    load = m.add(f"input {one} load")
    # btormc takes an init value only if it comes before its state.
    key0 = m.const(w, 0x2B7E151628AED2A6ABF7158809CF4F3C & ((1 << w) - 1))
    rcon0, zero = m.const(8, 1), m.const(w, 0)
    key = m.add(f"state {sw} key")
    m.add(f"init {sw} {key} {key0}")
    rcon = m.add(f"state {s8} rcon")
    m.add(f"init {s8} {rcon} {rcon0}")
    a = m.add(f"state {sw} copy_a")
    b = m.add(f"state {sw} copy_b")
    for s in (a, b):
        m.add(f"init {sw} {s} {zero}")
    na, nb = a, b
    k = key
    for _ in range(rounds):
        na = round_words(m, na, k, n, style, mix, table)
        nb = round_bytes(m, nb, k, n, style, mix, table)
    na = m.op("ite", w, load, m.op("xor", w, pt, key), na)
    loaded = m.concat([(m.op("xor", 8, byte(m, pt, i), byte(m, key, i)), 8)
                       for i in reversed(range(n))])
    nb = m.op("ite", w, load, loaded, nb)
    m.add(f"next {sw} {a} {na}")
    m.add(f"next {sw} {b} {nb}")
    m.add(f"next {sw} {key} {key_schedule(m, key, rcon, n, table)}")
    m.add(f"next {s8} {rcon} {xtime(m, rcon)}")
    m.add(f"bad {m.op('neq', 1, a, b)}")
    return "\n".join(m.lines) + "\n"


def main():
    p = argparse.ArgumentParser(description="Write an AES-like BTOR2 model.")
    p.add_argument("--bytes", type=int, default=16, choices=[4, 8, 16])
    p.add_argument("--rounds", type=int, default=1)
    p.add_argument("--sbox", choices=["tree", "chain"], default="tree")
    p.add_argument("--mix", action="store_true")
    p.add_argument("-o", dest="out")
    args = p.parse_args()
    text = model(args.bytes, args.rounds, args.sbox, args.mix)
    if args.out:
        with open(args.out, "w") as f:
            f.write(text)
    else:
        sys.stdout.write(text)


if __name__ == "__main__":
    main()
