# ===- random_proofs.py - Random tiny models against an explicit oracle ---===#
#
# Writes random BTOR2 models of at most 10 state bits, with random bad
# properties and constraints that may or may not be reachable, and compares
# `btor2-bmc --prove` with the explicit-state oracle of explicit-states.py,
# which walks every reachable state and shares no code with the tool.
#
# With --arrays each model also has a memory of 2 or 4 cells of 1 or 2 bits
# (zero at step 0, or free), read, written and compared, its cells counted
# among the state bits.
#
# A model of B state bits has no simple path of more than 2^B states, so at
# bound 2^B the tool must decide: it must prove exactly the models the oracle
# finds safe, and on the others print a counterexample at the oracle's depth
# whose witness the checker accepts. The seed is fixed, so a run is
# repeatable; a failing model stays in DIR.
#
#   random-proofs.py --seed=S --count=N --dir=DIR [--jobs=J] [--keep]
#                    [--arrays] BTOR2-BMC [ARG...]
#
# ARGs go to every call of the tool; --keep keeps the models that pass. Prints "N passed, M failed (P proved, C
# counterexamples)"; exit 0 when every model passes, else 1, naming the
# models that failed.
#
# ===----------------------------------------------------------------------===#

import argparse
import concurrent.futures
import os
import random
import re
import subprocess
import sys

from .explicit_states import decide
from .model import Reject, parse_model
from .random_models import Builder
from .witness import check

MAX_STATE_BITS = 10
MAX_INPUT_BITS = 4
TOOL_SECONDS = 120
PROVED = ("proved: no bad property can hold (k-induction, k=",
          "proved: no bad property can hold (IC3, invariant of ")
# A proof that holds because no run reaches step K comes with a warning.
NO_RUN = ("btor2-bmc: warning: no run reaches step {k}: the constraints are "
          "false there on every run\n")
VACUOUS = "proved: no bad property can hold (no run reaches step {k})"


def make_model(rng):
    """Returns the text of a random model of at most MAX_STATE_BITS state
    bits and MAX_INPUT_BITS input bits."""
    b = Builder(rng)
    widths = [1, 2, 3]
    inputs, input_bits = [], 0
    for _ in range(rng.randint(0, 2)):
        w = rng.randint(1, min(2, MAX_INPUT_BITS - input_bits))
        inputs.append(b.value(w, "input {sid}"))
        input_bits += w
    states, state_bits = [], 0
    for _ in range(rng.randint(1, 4)):
        if state_bits == MAX_STATE_BITS:
            break
        w = rng.randint(1, min(3, MAX_STATE_BITS - state_bits))
        states.append((b.value(w, "state {sid}"), w))
        state_bits += w
    for _ in range(rng.randint(3, 14)):
        b.operator(widths)
    for nid, w in states:
        sid = b.sort(w)
        kind = rng.random()
        if kind < 0.75:
            b.emit(f"init {sid} {nid} {b.const(w)}")
        elif kind < 0.85:
            # An init that reads an input of the same width, if any.
            same = [i for i in inputs if b.lines[i - 1].split()[2] == str(sid)]
            if same:
                b.emit(f"init {sid} {nid} {rng.choice(same)}")
        kind = rng.random()
        if kind < 0.1:
            continue
        if kind < 0.4:
            nxt = b.arg(w)
        elif kind < 0.7:
            # A counter, stepped when a condition holds: runs get long.
            step = b.value(w, f"{rng.choice(['inc', 'dec'])} {{sid}} {nid}")
            nxt = b.value(w, f"ite {{sid}} {b.arg(1)} {step} {nid}")
        elif kind < 0.85:
            nxt = b.value(w, f"add {{sid}} {nid} {b.arg(w)}")
        else:
            nxt = b.value(w, f"ite {{sid}} {b.arg(1)} {b.arg(w)} {nid}")
        b.emit(f"next {sid} {nid} {nxt}")
    for _ in range(rng.choice([1, 1, 1, 2])):
        if states and rng.random() < 0.8:
            picked = rng.sample(states, rng.randint(1, min(2, len(states))))
            terms = [b.value(1, f"eq {{sid}} {nid} {b.const(w)}")
                     for nid, w in picked]
            if len(terms) == 2:
                terms = [b.value(1, f"and {{sid}} {terms[0]} {terms[1]}")]
            b.emit(f"bad {terms[0]}")
        else:
            b.emit(f"bad {b.arg(1)}")
    for _ in range(rng.choice([0, 0, 1, 2])):
        b.emit(f"constraint {b.arg(1)}")
    return "\n".join(b.lines) + "\n", state_bits


def make_array_model(rng):
    """Returns the text of a random model with a memory, of at most
    MAX_STATE_BITS state bits, the memory's cells among them."""
    b = Builder(rng)
    widths = [1, 2]
    for _ in range(rng.randint(0, 2)):
        b.value(rng.choice(widths), "input {sid}")
    shape = (rng.randint(1, 2), rng.randint(1, 2))
    state_bits = shape[1] << shape[0]
    mem = b.array(shape, "state {sid}")
    if rng.random() < 0.7:
        b.emit(f"init {b.array_sort(shape)} {mem} {b.const(shape[1])}")
    states = []
    for _ in range(rng.randint(0, 2)):
        room = min(2, MAX_STATE_BITS - state_bits)
        if room < 1:
            break
        w = rng.randint(1, room)
        nid = b.value(w, "state {sid}")
        b.emit(f"init {b.sort(w)} {nid} {b.const(w)}")
        states.append((nid, w))
        state_bits += w
    for _ in range(rng.randint(4, 12)):
        if rng.random() < 0.6:
            b.array_operator(widths)
        else:
            b.operator(widths)
    later = [a for a in b.arrays[shape] if a > mem]
    if later and rng.random() < 0.9:
        b.emit(f"next {b.array_sort(shape)} {mem} {rng.choice(later)}")
    for nid, w in states:
        b.emit(f"next {b.sort(w)} {nid} {b.arg(w)}")
    reads = [n for n in b.pool.get(shape[1], [])
             if b.lines[n - 1].split()[1] == "read"]
    for _ in range(rng.choice([1, 1, 2])):
        if reads and rng.random() < 0.7:
            read = rng.choice(reads)
            cond = b.value(1, f"eq {{sid}} {read} {b.const(shape[1])}")
            b.emit(f"bad {cond}")
        else:
            b.emit(f"bad {b.arg(1)}")
    if rng.random() < 0.2:
        b.emit(f"constraint {b.arg(1)}")
    return "\n".join(b.lines) + "\n", state_bits


def run_tool(tool, args, path, bound):
    wit, out, err = path + ".wit", path + ".out", path + ".err"
    with open(out, "w") as f, open(err, "w") as e:
        try:
            status = subprocess.call(
                [tool, *args, "--prove", f"--bound={bound}",
                 f"--witness={wit}", path],
                stdout=f, stderr=e, timeout=TOOL_SECONDS)
        except subprocess.TimeoutExpired:
            return None, f"btor2-bmc took more than {TOOL_SECONDS} s"
    with open(out) as f:
        lines = f.read().splitlines()
    with open(err) as f:
        message = f.read()
    if message:
        vacuous = re.fullmatch(NO_RUN.format(k=r"(\d+)"), message)
        if not vacuous or status != 4 or \
                lines != [VACUOUS.format(k=vacuous.group(1))]:
            return None, f"unexpected standard error, see {err}"
    return status, lines


def check_one(tool, args, path, bits):
    """Returns (verdict, error): verdict is "proved" or "cex"."""
    model = parse_model(path)
    depth, _ = decide(model)
    status, lines = run_tool(tool, args, path, 1 << bits)
    if status is None:
        return None, lines
    if depth is None:
        if status != 4 or len(lines) != 1 or \
                not lines[0].startswith((*PROVED, VACUOUS[:-len("{k})")])):
            return None, (f"no bad state is reachable, but btor2-bmc exited "
                          f"with {status}: {lines[-1:]}")
        return "proved", None
    if status != 0:
        return None, (f"a bad state is reachable at step {depth}, but "
                      f"btor2-bmc exited with {status}: {lines[-1:]}")
    found = int(lines[-1].rsplit(" ", 1)[1])
    if found != depth:
        return None, (f"btor2-bmc fails at step {found}, the shortest "
                      f"counterexample is at step {depth}")
    files = argparse.Namespace(model=path, witness=path + ".wit",
                               trace=path + ".out")
    try:
        check(files)
    except Reject as e:
        return None, f"witness refused: {e}"
    return "cex", None


def one(tool, args, seed, index, folder, keep, arrays):
    rng = random.Random(f"proofs-{seed}-{index}")
    text, bits = make_array_model(rng) if arrays else make_model(rng)
    path = os.path.join(folder, f"model{index}.btor2")
    with open(path, "w") as f:
        f.write(f"; seed {seed}, model {index}: {bits} state bits\n" + text)
    verdict, error = check_one(tool, args, path, bits)
    if verdict and not keep:
        for suffix in (".wit", ".out", ".err"):
            if os.path.exists(path + suffix):
                os.remove(path + suffix)
        os.remove(path)
    return path, verdict, error


def main():
    parser = argparse.ArgumentParser(
        description="Checks btor2-bmc --prove on random tiny models.")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--count", type=int, default=100)
    parser.add_argument("--dir", required=True)
    parser.add_argument("--jobs", type=int, default=1)
    parser.add_argument("--keep", action="store_true",
                        help="keep the models that pass too")
    parser.add_argument("--arrays", action="store_true",
                        help="models with a memory of a few cells")
    parser.add_argument("tool")
    parser.add_argument("args", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    os.makedirs(args.dir, exist_ok=True)
    sys.setrecursionlimit(100000)
    counts = {"proved": 0, "cex": 0}
    failures = 0
    with concurrent.futures.ProcessPoolExecutor(args.jobs) as pool:
        runs = [pool.submit(one, args.tool, args.args, args.seed, i, args.dir,
                            args.keep, args.arrays)
                for i in range(args.count)]
        for run in runs:
            path, verdict, error = run.result()
            if error:
                failures += 1
                print(f"{path}: {error}")
            else:
                counts[verdict] += 1
    print(f"{args.count - failures} passed, {failures} failed "
          f"({counts['proved']} proved, {counts['cex']} counterexamples)")
    return 1 if failures else 0

