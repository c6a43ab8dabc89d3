# ===- random_models.py - Random models against btor2-bmc and the checker -===#
#
# Writes random bit-vector BTOR2 models whose bad property is known to be
# reachable: it draws a random run (inputs at every step, states from their
# inits and nexts), computes a node's value on it at a random step K with the
# witness checker's own evaluator, and makes "that node equals that value"
# the bad property, and 1-bit nodes that stay 1 on the run the constraints.
# btor2-bmc must then find a counterexample no deeper than K, and the witness
# and trace it writes must pass the checker. Some models get an extra bad
# property, which may fail sooner, and liveness properties and outputs, which
# change nothing but the note on stderr (the only text allowed there). Operators, widths (some above 64
# bits), negated arguments and shift amounts past the width are drawn at
# random from a fixed seed, so a run is repeatable. With --tiny the widths
# stay at 1 to 3 bits and every run shorter than the counterexample is tried
# as well: none may fail a bad property, or the counterexample is not a
# shortest one. With --arrays the models also hold array states (with an
# element init, an array init or none) and array inputs, read, written,
# chosen by ite and compared; their indices are 1 to 64 bits wide. With
# --btorsim=PATH every witness is also checked by btorsim, but for models
# btorsim cannot take (see btorsim_takes), which are counted.
#
#   random-models.py [--tiny | --arrays] [--btorsim=PATH] [--engine=E]...
#                    --seed=S --count=N --dir=DIR BTOR2-BMC [OPTION...]
#
# With --engine given more than once, the tool runs once per engine and
# every engine must find a counterexample at the same step, each witness
# passing the checker.
#
# Exit 0 when every model passes; else 1, naming the model that failed (it
# stays in DIR).
#
# ===----------------------------------------------------------------------===#

import argparse
import os
import random
import subprocess
import sys

from .model import OPS, OPS_DEF, Reject, mask, parse_model, to_signed
from .semantics import evaluate
from .witness import Witness, check, simulate


def shaped(shape):
    """The operators of Ops.def whose lines have the shape, in its order."""
    return [op for op, o in OPS.items() if o.shape == shape]


SAME_WIDTH = shaped("Unary")
REDUCE = shaped("Reduce")
ARITH = shaped("Binary")
PREDICATE = shaped("Predicate")
BOOLEAN = shaped("Boolean")
EXTEND = shaped("Extend")
FIXED = shaped("Fixed")
ARRAY_PREDICATE = [op for op in PREDICATE
                   if "TakesArrays" in OPS[op].traits]
# The rest, which the models below write one by one.
BY_NAME = {
    "sort", "input", "state", "init", "next", "bad", "constraint", "output",
    "fair", "justice", "const", "constd", "consth", "slice", "concat", "ite",
    "read", "write",
}
WIDTHS = [1, 2, 3, 5, 8, 13, 32, 64, 65, 100]
# Index widths of arrays: narrow ones, whose cells are all hit, and wide ones.
INDEX_WIDTHS = [1, 2, 3, 4, 32, 64]
# Tiny models: few enough free bits that every shorter run can be tried.
TINY_WIDTHS = [1, 2, 3]
TINY_FREE_BITS = 12
# A model the solver cannot answer in this time fails rather than hangs.
TOOL_SECONDS = 120


class Builder:
    def __init__(self, rng):
        self.rng = rng
        self.lines = []
        self.next_id = 1
        self.sorts = {}
        self.pool = {}  # width -> value node ids
        self.arrays = {}  # (index width, element width) -> array node ids

    def emit(self, text):
        nid = self.next_id
        self.next_id += 1
        self.lines.append(f"{nid} {text}")
        return nid

    def sort(self, width):
        if width not in self.sorts:
            self.sorts[width] = self.emit(f"sort bitvec {width}")
        return self.sorts[width]

    def value(self, width, text):
        sid = self.sort(width)
        nid = self.emit(text.format(sid=sid))
        self.pool.setdefault(width, []).append(nid)
        return nid

    def array_sort(self, shape):
        if shape not in self.sorts:
            index, element = (self.sort(w) for w in shape)
            self.sorts[shape] = self.emit(f"sort array {index} {element}")
        return self.sorts[shape]

    def array(self, shape, text):
        sid = self.array_sort(shape)
        nid = self.emit(text.format(sid=sid))
        self.arrays.setdefault(shape, []).append(nid)
        return nid

    def index(self, width):
        """An index: often a small constant, so that reads meet writes."""
        if self.rng.random() < 0.4:
            v = self.rng.randrange(min(4, 1 << width))
            return self.value(width, f"constd {{sid}} {v}")
        return self.arg(width)

    def array_operator(self, widths):
        rng = self.rng
        shape = rng.choice(sorted(self.arrays))
        index, element = shape
        a = rng.choice(self.arrays[shape][-6:])
        kind = rng.random()
        if kind < 0.4:
            return self.value(element, f"read {{sid}} {a} {self.index(index)}")
        if kind < 0.75:
            return self.array(shape, f"write {{sid}} {a} {self.index(index)} "
                              f"{self.arg(element)}")
        b = rng.choice(self.arrays[shape][-6:])
        if kind < 0.9:
            return self.array(shape, f"ite {{sid}} {self.arg(1)} {a} {b}")
        op = rng.choice(ARRAY_PREDICATE)
        return self.value(1, f"{op} {{sid}} {a} {b}")

    def const(self, width):
        v = self.rng.getrandbits(width)
        kind = self.rng.choice(["const", "constd", "consth", "special"])
        if kind == "const":
            return self.value(width, f"const {{sid}} {v:0{width}b}")
        if kind == "constd":
            signed = to_signed(v, width)
            return self.value(width, f"constd {{sid}} {signed}")
        if kind == "consth":
            return self.value(width, f"consth {{sid}} {v:x}")
        return self.value(width, f"{self.rng.choice(FIXED)} {{sid}}")

    def arg(self, width):
        """A node of the width, negated now and then; made if there is none."""
        if not self.pool.get(width) or self.rng.random() < 0.1:
            self.const(width)
        nid = self.rng.choice(self.pool[width][-12:])
        return -nid if self.rng.random() < 0.15 else nid

    def operator(self, widths):
        rng = self.rng
        w = rng.choice(widths)
        kind = rng.random()
        if kind < 0.15:
            return self.value(w, f"{rng.choice(SAME_WIDTH)} {{sid}} "
                              f"{self.arg(w)}")
        if kind < 0.5:
            return self.value(w, f"{rng.choice(ARITH)} {{sid}} {self.arg(w)} "
                              f"{self.arg(w)}")
        if kind < 0.62:
            return self.value(1, f"{rng.choice(PREDICATE)} {{sid}} "
                              f"{self.arg(w)} {self.arg(w)}")
        if kind < 0.67:
            return self.value(1, f"{rng.choice(REDUCE)} {{sid}} {self.arg(w)}")
        if kind < 0.72:
            return self.value(1, f"{rng.choice(BOOLEAN)} {{sid}} "
                              f"{self.arg(1)} {self.arg(1)}")
        if kind < 0.8:
            return self.value(w, f"ite {{sid}} {self.arg(1)} {self.arg(w)} "
                              f"{self.arg(w)}")
        if kind < 0.87:
            lower = rng.randrange(w)
            upper = rng.randrange(lower, w)
            return self.value(upper - lower + 1, f"slice {{sid}} {self.arg(w)} "
                              f"{upper} {lower}")
        if kind < 0.94:
            extra = rng.choice([0, 1, 7, 40])
            op = rng.choice(EXTEND)
            return self.value(w + extra, f"{op} {{sid}} {self.arg(w)} {extra}")
        v = rng.choice(widths)
        return self.value(w + v, f"concat {{sid}} {self.arg(w)} {self.arg(v)}")


def check_operators():
    """Exits unless the models can hold every operator of Ops.def, and no
    other."""
    drawn = set(SAME_WIDTH + REDUCE + ARITH + PREDICATE + BOOLEAN + EXTEND +
                FIXED) | BY_NAME
    unknown = [op for op in OPS if op not in drawn]
    stale = sorted(BY_NAME - set(OPS))
    if unknown or stale:
        sys.exit(f"random-models.py: the operators of {OPS_DEF} that it "
                 f"does not write: {' '.join(unknown) or 'none'}; that are "
                 f"not there: {' '.join(stale) or 'none'}")


def make_model(rng, tiny, arrays=False):
    """Returns the builder of a model without bad or constraints."""
    b = Builder(rng)
    widths = TINY_WIDTHS if tiny else rng.sample(WIDTHS, 3)
    if arrays:
        return make_array_model(rng, b, widths)
    for _ in range(rng.randint(1, 2 if tiny else 3)):
        b.value(rng.choice(widths), "input {sid}")
    states = []
    for _ in range(rng.randint(1 if tiny else 0, 3)):
        w = rng.choice(widths)
        states.append((b.value(w, "state {sid}"), w))
    for _ in range(rng.randint(4, 14)):
        b.operator(widths)
    for nid, w in states:
        sid = b.sort(w)
        if tiny or rng.random() < 0.7:
            b.emit(f"init {sid} {nid} {b.const(w)}")
        if rng.random() < (0.9 if tiny else 0.8):
            b.emit(f"next {sid} {nid} {b.arg(w)}")
    return b


def make_array_model(rng, b, widths):
    """A model with arrays; init values come before their states, as btorsim
    wants them."""
    shapes = [(rng.choice(INDEX_WIDTHS), rng.choice(widths))
              for _ in range(rng.randint(1, 2))]
    for _ in range(rng.randint(1, 2)):
        b.value(rng.choice(widths), "input {sid}")
    states = []
    for shape in shapes:
        for _ in range(rng.randint(1, 2)):
            kind = rng.random()
            if kind < 0.5:
                init = b.const(shape[1])
            elif kind < 0.7 and b.arrays.get(shape):
                init = rng.choice(b.arrays[shape])
            else:
                init = None
            nid = b.array(shape, "state {sid}")
            if init is not None:
                b.emit(f"init {b.array_sort(shape)} {nid} {init}")
            states.append((nid, shape))
        if rng.random() < 0.3:
            b.array(shape, "input {sid}")
    w = rng.choice(widths)
    start = b.const(w)
    counter = b.value(w, "state {sid}")
    b.emit(f"init {b.sort(w)} {counter} {start}")
    for _ in range(rng.randint(6, 16)):
        if rng.random() < 0.5:
            b.array_operator(widths)
        else:
            b.operator(widths)
    b.emit(f"next {b.sort(w)} {counter} "
           f"{b.value(w, f'inc {{sid}} {counter}')}")
    for nid, shape in states:
        if rng.random() < 0.85:
            # Mostly a write or an ite made since, seldom the state itself.
            later = [a for a in b.arrays[shape] if a > nid] or [nid]
            b.emit(f"next {b.array_sort(shape)} {nid} {rng.choice(later)}")
    return b


def random_array(rng, node):
    """Witness lines of a random array: a default and a few cells."""
    cells = {"*": format(rng.getrandbits(node.width), f"0{node.width}b")}
    for _ in range(rng.randint(0, 3)):
        i = rng.randrange(min(4, 1 << node.index_width)) \
            if rng.random() < 0.7 else rng.getrandbits(node.index_width)
        cells[format(i, f"0{node.index_width}b")] = \
            format(rng.getrandbits(node.width), f"0{node.width}b")
    return cells


def random_value(rng, node):
    if node.index_width is not None:
        return random_array(rng, node)
    return format(rng.getrandbits(node.width), f"0{node.width}b")


def random_run(rng, model, steps):
    """Simulates the model on random free values for steps 0..steps-1."""
    witness = Witness()
    witness.bad = 0
    for step in range(steps):
        witness.inputs[step] = {
            i: (random_value(rng, model.nodes[n]), None, "random")
            for i, n in enumerate(model.inputs)}
        free = [(i, n) for i, n in enumerate(model.states)
                if (n not in model.init if step == 0 else n not in model.next)]
        if step == 0 or free:
            witness.states[step] = {
                i: (random_value(rng, model.nodes[n]), None, "random")
                for i, n in free}
    # simulate() wants a b0 to exist
    model.bads.append(next(n for n in model.inputs
                           if model.nodes[n].index_width is None))
    history = simulate(model, witness)
    model.bads.pop()
    return history


def finish(rng, b, model, history, tiny, arrays=False):
    """Adds the bad property and the constraints that hold on the run. Array
    models, for btorsim, get neither liveness properties nor negated
    constraints."""
    last = len(history) - 1
    values = [n for n in model.nodes if model.nodes[n].width is not None and
              model.nodes[n].index_width is None]
    # Tiny values are soon hit by chance; a state with a next function is
    # what makes their steps differ.
    timed = [n for n in model.states if n in model.next]
    if tiny and timed and rng.random() < 0.8:
        target = rng.choice(timed)
    else:
        target = rng.choice(values[-8:])
    width = model.nodes[target].width
    value = history[last][target]
    one_bit = [n for n in values if model.nodes[n].width == 1]
    # Another bad property before the known one, which may fail sooner, and
    # liveness properties and outputs, which change nothing.
    if one_bit and rng.random() < 0.3:
        b.emit(f"bad {rng.choice(one_bit)}")
    if one_bit and not arrays and rng.random() < 0.2:
        b.emit(f"justice 1 {rng.choice(one_bit)}")
    if one_bit and not arrays and rng.random() < 0.2:
        b.emit(f"fair {rng.choice(one_bit)}")
    if rng.random() < 0.2:
        b.emit(f"output {rng.choice(values)}")
    expected = b.value(width, f"const {{sid}} {value:0{width}b}")
    b.emit(f"bad {b.value(1, f'eq {{sid}} {target} {expected}')}")
    for nid in rng.sample(one_bit, min(2, len(one_bit))):
        run = [h[nid] for h in history]
        if all(run):
            b.emit(f"constraint {nid}")
        elif not any(run) and arrays:
            b.emit(f"constraint {b.value(1, f'not {{sid}} {nid}')}")
        elif not any(run):
            b.emit(f"constraint -{nid}")
    return last


def free_slots(model, step):
    """The nodes that take a free value at the step."""
    if step == 0:
        states = [n for n in model.states if n not in model.init]
    else:
        states = [n for n in model.states if n not in model.next]
    return states + list(model.inputs)


def shorter_run(model, depth):
    """Returns a step below depth at which some run fails a bad property,
    trying every free value; None if there is none, or if there are too
    many runs to try."""
    for last in range(depth):
        slots = [(step, n) for step in range(last + 1)
                 for n in free_slots(model, step)]
        bits = sum(model.nodes[n].width for _, n in slots)
        if bits > TINY_FREE_BITS:
            return None
        for counter in range(1 << bits):
            if run_fails(model, slots, counter, last):
                return last
    return None


def run_fails(model, slots, counter, last):
    given = [{} for _ in range(last + 1)]
    for step, n in slots:
        width = model.nodes[n].width
        given[step][n] = counter & mask(width)
        counter >>= width
    history = []
    for step in range(last + 1):
        values = evaluate(model, step, given[step], history)
        if not all(values[c] for c in model.constraints):
            return False
        history.append(values)
    return any(history[last][b] for b in model.bads)


def liveness_note(path):
    """The note btor2-bmc owes for the model's liveness properties."""
    with open(path) as f:
        count = sum(1 for line in f if line.split()[1:2] in (["fair"],
                                                             ["justice"]))
    if not count:
        return ""
    return (f"btor2-bmc: note: ignoring {count} liveness properties "
            "(fair, justice)\n")


# Operators btorsim does not read, or (rotations by the width or more) gets
# wrong.
BTORSIM_LACKS = {"fair", "justice", "saddo", "uaddo", "smulo", "umulo",
                 "ssubo", "usubo", "sdivo", "rol", "ror"}


def btorsim_takes(path, model):
    """Whether btorsim can check a witness of the model: it wants each init
    value before its state, reads no overflow predicates nor liveness
    properties nor rotations, gets shifts by 2^63 or more wrong, and
    crashes on array inputs, on a constraint that negates anything (an
    input too) and on a bad property that negates an operator."""
    with open(path) as f:
        if any(line.split()[1:2] and line.split()[1] in BTORSIM_LACKS
               for line in f if not line.startswith(";")):
            return False
    if any(r < 0 for r in model.constraints):
        return False
    properties = model.bads
    if any(n.op in ("sll", "srl", "sra") and n.width >= 64
           for n in model.nodes.values()):
        return False
    return all(abs(v) < s for s, v in model.init.items()) and \
        all(model.nodes[n].index_width is None for n in model.inputs) and \
        not any(r < 0 and model.nodes[-r].op not in ("input", "state")
                for r in properties)


def run_engine(tool, engine, path, depth, btorsim):
    """Checks one engine's answer; returns (error, depth found). btorsim is
    the path of btorsim, or None when it is not to be asked."""
    suffix = f".{engine}" if engine else ""
    wit, out, err = (path + suffix + ".wit", path + suffix + ".out",
                     path + suffix + ".err")
    engine_args = [f"--engine={engine}"] if engine else []
    name = f"btor2-bmc{' --engine=' + engine if engine else ''}"
    with open(out, "w") as f, open(err, "w") as e:
        try:
            status = subprocess.call(
                tool + engine_args + [f"--bound={depth}",
                                      f"--witness={wit}", path],
                stdout=f, stderr=e, timeout=TOOL_SECONDS)
        except subprocess.TimeoutExpired:
            return f"{name} took more than {TOOL_SECONDS} s", None
    if status != 0:
        return (f"{name} exited with {status}, a run to step {depth} exists",
                None)
    with open(err) as f:
        if f.read() != liveness_note(path):
            return f"unexpected standard error, see {err}", None
    with open(out) as f:
        last = f.read().splitlines()[-1]
    found = int(last.rsplit(" ", 1)[1])
    if found > depth:
        return f"{name} fails at step {found}, deeper than {depth}", None
    args = argparse.Namespace(model=path, witness=wit, trace=out)
    try:
        check(args)
    except Reject as e:
        return f"{name}: witness refused: {e}", None
    if btorsim:
        run = subprocess.run([btorsim, "-c", path, wit], capture_output=True,
                             text=True, timeout=TOOL_SECONDS)
        if run.returncode != 0:
            return (f"{name}: btorsim refused the witness: "
                    f"{run.stdout}{run.stderr}", None)
    return None, found


def check_one(tool, engines, path, depth, tiny, btorsim):
    """Runs every engine; they must agree on the shortest depth."""
    found = {}
    for engine in engines:
        error, found[engine] = run_engine(tool, engine, path, depth, btorsim)
        if error:
            return error
    if len(set(found.values())) > 1:
        return "the engines disagree on the depth: " + ", ".join(
            f"{engine} {step}" for engine, step in found.items())
    step = found[engines[0]]
    if tiny:
        shorter = shorter_run(parse_model(path), step)
        if shorter is not None:
            return (f"btor2-bmc fails at step {step}, but a run fails at "
                    f"step {shorter}")
    return None


def main():
    check_operators()
    parser = argparse.ArgumentParser(
        description="Checks btor2-bmc on random models.")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--count", type=int, default=50)
    parser.add_argument("--dir", required=True)
    parser.add_argument("--tiny", action="store_true",
                        help="widths up to 3 bits; also check that no "
                        "shorter counterexample exists")
    parser.add_argument("--arrays", action="store_true",
                        help="models with array states and inputs")
    parser.add_argument("--btorsim", help="check every witness with it too")
    parser.add_argument("--engine", action="append", default=[],
                        help="run the tool with --engine=ENGINE; given "
                        "more than once, the engines must find the same "
                        "depth")
    parser.add_argument("tool", nargs=argparse.REMAINDER,
                        help="the tool and the options to run it with")
    args = parser.parse_args()
    os.makedirs(args.dir, exist_ok=True)
    sys.setrecursionlimit(100000)
    failures = 0
    simulated = 0
    for index in range(args.count):
        rng = random.Random(f"{args.seed}-{index}")
        b = make_model(rng, args.tiny, args.arrays)
        path = os.path.join(args.dir, f"model{index}.btor2")
        with open(path, "w") as f:
            f.write("\n".join(b.lines) + "\n")
        model = parse_model(path)
        history = random_run(rng, model, rng.randint(1, 4))
        depth = finish(rng, b, model, history, args.tiny, args.arrays)
        with open(path, "w") as f:
            f.write(f"; seed {args.seed}, model {index}: reachable at step "
                    f"{depth}\n" + "\n".join(b.lines) + "\n")
        btorsim = args.btorsim if args.btorsim and \
            btorsim_takes(path, parse_model(path)) else None
        simulated += btorsim is not None
        error = check_one(args.tool, args.engine or [None], path, depth,
                          args.tiny, btorsim)
        if error:
            failures += 1
            print(f"{path}: {error}")
    print(f"{args.count - failures} passed, {failures} failed")
    if args.btorsim:
        print(f"{simulated} checked by btorsim")
    return 1 if failures else 0

