#!/usr/bin/env python3
# ===- check-witness.py - Replay a BTOR2 witness on its model -------------===#
#
# Reads a BTOR2 model (bit-vectors and arrays of bit-vectors) and a witness
# file, which holds one witness or several one after the other, each for one
# of its bad properties,
# simulates the model concretely on the witness's values and checks that every
# constraint holds at every step and that the named bad property is 1 at the
# last one. It shares no code with the checker that wrote the witness: it is
# the test suite's independent judge of it.
#
#   check-witness.py [--trace=FILE [--clock=NAME]... [--aliases]] MODEL
#                    WITNESS
#
# With --trace it also reads the text counterexample the checker printed and
# checks that every value line matches the simulated input, state or output,
# and that the cells of each array it prints are those the run reads or
# writes. --clock names an input the trace leaves out, a clock of a Verilog
# design; --aliases names inputs and states as the checker does for a model
# that yosys wrote (trace_names).
# Exit 0 with "witness accepted: b<P> at step K" on stdout for each witness,
# or 1 with the reason on stderr. --trace compares the first witness.
#
# ===----------------------------------------------------------------------===#

import argparse
import os
import re
import sys


class Reject(Exception):
    """The model, the witness or the trace is wrong; the text says why."""


def escape(name):
    """A name as the trace prints it: C0 and C1 control characters, DEL and
    bytes that are not UTF-8 as \\xHH for each byte, a backslash doubled."""
    out = []
    for char in name:
        code = ord(char)
        if 0xDC80 <= code <= 0xDCFF:  # a byte that was not UTF-8
            out.append(f"\\x{code - 0xDC00:02x}")
        elif code < 0x20 or 0x7F <= code <= 0x9F:
            out.extend(f"\\x{b:02x}" for b in char.encode("utf-8"))
        elif char == "\\":
            out.append("\\\\")
        else:
            out.append(char)
    return "".join(out)


def mask(width):
    return (1 << width) - 1


def to_signed(value, width):
    return value - (1 << width) if value >> (width - 1) & 1 else value


# The reader's table of operators, found from this file's place in the
# repository; NORVEX_OPS_DEF names another copy of it.
OPS_DEF = os.environ.get("NORVEX_OPS_DEF") or os.path.join(
    os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir,
    "include", "norvex", "btor2", "Ops.def")


class Operator:
    """One entry of Ops.def: its group (UNARY, BINARY, ...), the shape of
    its lines, the number of operands and the traits."""

    def __init__(self, group, shape, arity, traits):
        self.group = group
        self.shape = shape
        self.arity = arity
        self.traits = traits


def read_ops(path):
    """The operators of Ops.def in its order: {keyword: Operator}."""
    shape = re.compile(r"BTOR2_SHAPE\((\w+), (\d+), (\d+), (\w+)\)")
    entry = re.compile(r'BTOR2_(\w+)_OP\((\w+), "([^"]+)", (\w+), '
                       r"(\w+(?: \| \w+)*)\)")
    arities, ops = {}, {}
    try:
        with open(path) as f:
            lines = f.read().split("\n")
    except OSError as e:
        sys.exit(f"check-witness.py: cannot read '{path}': {e.strerror}")
    for number, line in enumerate(lines, 1):
        line = line.split("//")[0].strip()
        if not line.startswith("BTOR2_"):
            continue
        if m := shape.fullmatch(line):
            arities[m[1]] = int(m[3])
        elif (m := entry.fullmatch(line)) and m[4] in arities:
            ops[m[3]] = Operator(m[1], m[4], arities[m[4]],
                                 set(m[5].split(" | ")) - {"NoTraits"})
        else:
            sys.exit(f"check-witness.py: {path}:{number}: not an entry: "
                     f"'{line}'")
    return ops


OPS = read_ops(OPS_DEF)
# Operators grouped by the shape of their arguments: (op, argument ids, rest).
UNARY = {op for op, o in OPS.items() if o.group == "UNARY"}
BINARY = {op for op, o in OPS.items() if o.group == "BINARY"}
# The rest, which parse_model and apply name one by one.
BY_NAME = {
    "sort", "input", "state", "init", "next", "bad", "constraint", "output",
    "fair", "justice", "const", "constd", "consth", "zero", "one", "ones",
    "sext", "uext", "slice", "ite", "read", "write",
}


class Array:
    """A total map from indices to elements: a default and the cells that
    differ from it."""

    def __init__(self, index_width, default, cells=None):
        self.index_width = index_width
        self.default = default
        self.cells = {i: v for i, v in (cells or {}).items() if v != default}

    def read(self, index):
        return self.cells.get(index, self.default)

    def write(self, index, value):
        cells = dict(self.cells)
        cells[index] = value
        return Array(self.index_width, self.default, cells)

    def __eq__(self, other):
        if self.default == other.default:
            return self.cells == other.cells
        # Different defaults: equal only where the cells cover every index.
        if self.index_width > 16:
            return False
        return all(self.read(i) == other.read(i)
                   for i in range(1 << self.index_width))

    def __bool__(self):
        raise TypeError("an array is not a truth value")


class Node:
    def __init__(self, nid, op, width, args, extra, symbol, line):
        self.nid = nid
        self.op = op
        self.index_width = None  # set for arrays
        if isinstance(width, tuple):
            self.index_width, width = width
        self.width = width
        self.args = args  # node ids, negative for the bitwise not
        self.extra = extra  # slice bounds, extension width or constant text
        self.symbol = symbol
        self.line = line


class Model:
    def __init__(self):
        self.nodes = {}
        self.inputs = []  # node ids in file order
        self.states = []
        self.init = {}  # state id -> value id
        self.next = {}
        self.bads = []
        # The symbol of each bad line, None where it has none.
        self.bad_names = []
        self.constraints = []
        # (output id, value id, symbol or None) of each output line.
        self.outputs = []


def parse_model(path):
    model = Model()
    sorts = {}
    try:
        # Only '\n' ends a line; symbols may hold any other byte.
        with open(path, encoding="utf-8", errors="surrogateescape",
                  newline="") as f:
            lines = f.read().split("\n")
    except OSError as e:
        raise Reject(f"cannot read model '{path}': {e.strerror}")
    for number, text in enumerate(lines, 1):
        where = f"{path}:{number}"
        # Spaces and tabs separate tokens; a token that starts with ';'
        # starts a comment, and every other byte belongs to a token.
        tokens = [t for t in text.removesuffix("\r").replace("\t", " ")
                  .split(" ") if t]
        for index, token in enumerate(tokens):
            if token.startswith(";"):
                del tokens[index:]
                break
        if not tokens:
            continue
        try:
            nid = int(tokens[0])
        except ValueError:
            raise Reject(f"{where}: bad node id '{tokens[0]}'")
        if len(tokens) < 2:
            raise Reject(f"{where}: missing operator")
        op, rest = tokens[1], tokens[2:]

        def ints(count, first=0):
            if len(rest) < count:
                raise Reject(f"{where}: too few arguments for '{op}'")
            try:
                return [int(t) for t in rest[first:count]]
            except ValueError:
                raise Reject(f"{where}: bad argument of '{op}'")

        def symbol(count):
            return rest[count] if len(rest) > count else None

        def width_of(sid):
            if sid not in sorts:
                raise Reject(f"{where}: unknown sort {sid}")
            return sorts[sid]

        def add(width, args, extra=None, sym=None):
            for a in args:
                if abs(a) not in model.nodes:
                    raise Reject(f"{where}: undefined node id {abs(a)}")
            model.nodes[nid] = Node(nid, op, width, args, extra, sym, number)

        if op == "sort":
            if rest[:1] == ["array"]:
                index, element = ints(3, first=1)
                if isinstance(width_of(index), tuple) or \
                        isinstance(width_of(element), tuple):
                    raise Reject(f"{where}: arrays of arrays")
                sorts[nid] = (width_of(index), width_of(element))
                continue
            if rest[:1] != ["bitvec"]:
                raise Reject(f"{where}: unknown sort '{rest[:1]}'")
            sorts[nid] = int(rest[1])
        elif op in ("input", "state"):
            (sid,) = ints(1)
            add(width_of(sid), [], sym=symbol(1))
            (model.inputs if op == "input" else model.states).append(nid)
        elif op in ("init", "next"):
            sid, state, value = ints(3)
            if state not in model.states:
                raise Reject(f"{where}: {op} of a node that is not a state")
            add(None, [value])
            (model.init if op == "init" else model.next)[state] = value
        elif op in ("bad", "constraint"):
            (value,) = ints(1)
            add(None, [value])
            (model.bads if op == "bad" else model.constraints).append(value)
            if op == "bad":
                model.bad_names.append(symbol(1))
        elif op == "output":
            (value,) = ints(1)
            add(None, [value])
            model.outputs.append((nid, value, symbol(1)))
        elif op in ("fair", "justice"):
            continue
        elif op in ("const", "constd", "consth"):
            (sid,) = ints(1)
            if len(rest) < 2:
                raise Reject(f"{where}: missing constant")
            base = {"const": 2, "constd": 10, "consth": 16}[op]
            try:
                value = int(rest[1], base)
            except ValueError:
                raise Reject(f"{where}: bad constant '{rest[1]}'")
            width = width_of(sid)
            add(width, [], value & mask(width))
        elif op in ("zero", "one", "ones"):
            (sid,) = ints(1)
            width = width_of(sid)
            value = {"zero": 0, "one": 1, "ones": mask(width)}[op]
            add(width, [], value & mask(width))
        elif op in UNARY:
            sid, a = ints(2)
            add(width_of(sid), [a])
        elif op in ("sext", "uext"):
            sid, a, w = ints(3)
            add(width_of(sid), [a], w, sym=symbol(3))
        elif op == "slice":
            sid, a, upper, lower = ints(4)
            add(width_of(sid), [a], (upper, lower))
        elif op in BINARY:
            sid, a, b = ints(3)
            add(width_of(sid), [a, b])
        elif op == "ite":
            sid, c, a, b = ints(4)
            add(width_of(sid), [c, a, b])
        elif op == "read":
            sid, a, i = ints(3)
            add(width_of(sid), [a, i])
        elif op == "write":
            sid, a, i, v = ints(4)
            add(width_of(sid), [a, i, v])
        else:
            raise Reject(f"{where}: unsupported operator '{op}'")
    return model


def apply(op, node, values, widths):
    """Computes one node from its argument values, masked to its width."""
    w = node.width
    m = mask(w)
    if op == "ite":
        return values[1] if values[0] else values[2]
    if op == "read":
        return values[0].read(values[1])
    if op == "write":
        return values[0].write(values[1], values[2])
    if op in ("eq", "neq") and isinstance(values[0], Array):
        return int((values[0] == values[1]) == (op == "eq"))
    if op in ("sext", "uext"):
        a, wa = values[0], widths[0]
        return (to_signed(a, wa) if op == "sext" else a) & m
    if op == "slice":
        upper, lower = node.extra
        return values[0] >> lower & mask(upper - lower + 1)
    if len(values) == 1:
        return unary(values[0], widths[0])[op]() & m
    a, b = values
    wa, wb = widths
    return binary(a, b, wa, wb)[op]() & m


def unary(a, wa):
    """The unary operators on a (wa bits), each a function of nothing."""
    return {
        "not": lambda: ~a,
        "inc": lambda: a + 1,
        "dec": lambda: a - 1,
        "neg": lambda: -a,
        "redand": lambda: int(a == mask(wa)),
        "redor": lambda: int(a != 0),
        "redxor": lambda: bin(a).count("1") & 1,
    }


def udiv(a, b, w):
    return mask(w) if b == 0 else a // b


def urem(a, b):
    return a if b == 0 else a % b


def signs(a, b, w):
    """Whether a and b are negative, and their absolute values."""
    m = mask(w)
    na, nb = to_signed(a, w) < 0, to_signed(b, w) < 0
    return na, nb, (-a & m if na else a), (-b & m if nb else b)


def sdiv(a, b, w):
    na, nb, abs_a, abs_b = signs(a, b, w)
    q = udiv(abs_a, abs_b, w)
    return -q if na != nb else q


def srem(a, b, w):
    na, nb, abs_a, abs_b = signs(a, b, w)
    r = urem(abs_a, abs_b)
    return -r if na else r


def smod(a, b, w):
    na, nb, abs_a, abs_b = signs(a, b, w)
    u = urem(abs_a, abs_b)
    if u == 0 or (not na and not nb):
        return u
    if na and not nb:
        return -u + b
    if not na and nb:
        return u + b
    return -u


def binary(a, b, w, wb):
    """The binary operators on a and b (w bits; b has wb bits, which only
    concat reads), each a function of nothing."""
    m = mask(w)
    sa, sb = to_signed(a, w), to_signed(b, w)
    lo, hi = -(1 << (w - 1)), (1 << (w - 1)) - 1
    return {
        "iff": lambda: int(a == b),
        "implies": lambda: int(not a or bool(b)),
        "eq": lambda: int(a == b),
        "neq": lambda: int(a != b),
        "ugt": lambda: int(a > b),
        "ugte": lambda: int(a >= b),
        "ult": lambda: int(a < b),
        "ulte": lambda: int(a <= b),
        "sgt": lambda: int(sa > sb),
        "sgte": lambda: int(sa >= sb),
        "slt": lambda: int(sa < sb),
        "slte": lambda: int(sa <= sb),
        "and": lambda: a & b,
        "nand": lambda: ~(a & b),
        "or": lambda: a | b,
        "nor": lambda: ~(a | b),
        "xor": lambda: a ^ b,
        "xnor": lambda: ~(a ^ b),
        "sll": lambda: a << b if b < w else 0,
        "srl": lambda: a >> b if b < w else 0,
        "sra": lambda: sa >> min(b, w - 1),
        "rol": lambda: (a << b % w | a >> (w - b % w)) if b % w else a,
        "ror": lambda: (a >> b % w | a << (w - b % w)) if b % w else a,
        "add": lambda: a + b,
        "sub": lambda: a - b,
        "mul": lambda: a * b,
        "udiv": lambda: udiv(a, b, w),
        "urem": lambda: urem(a, b),
        "saddo": lambda: int(not lo <= sa + sb <= hi),
        "uaddo": lambda: int(a + b > m),
        "ssubo": lambda: int(not lo <= sa - sb <= hi),
        "usubo": lambda: int(a < b),
        "smulo": lambda: int(not lo <= sa * sb <= hi),
        "umulo": lambda: int(a * b > m),
        "sdivo": lambda: int(a == 1 << (w - 1) and b == m),
        "sdiv": lambda: sdiv(a, b, w),
        "srem": lambda: srem(a, b, w),
        "smod": lambda: smod(a, b, w),
        "concat": lambda: a << wb | b,
    }


def check_operators():
    """Exits unless this checker knows every operator of Ops.def, and no
    other."""
    known = {"UNARY": set(unary(0, 1)), "BINARY": set(binary(0, 0, 1, 1))}
    unknown = [op for op, o in OPS.items()
               if op not in known.get(o.group, BY_NAME)]
    stale = (set().union(*known.values()) | BY_NAME) - set(OPS)
    if unknown or stale:
        sys.exit(f"check-witness.py: the operators of {OPS_DEF} that it has "
                 f"no semantics for: {' '.join(unknown) or 'none'}; that are "
                 f"not there: {' '.join(sorted(stale)) or 'none'}")


check_operators()


class Witness:
    def __init__(self):
        self.bad = None
        self.states = {}  # step -> {position: value}
        self.inputs = {}


def parse_witnesses(path):
    """Returns the witnesses of the file, in order."""
    try:
        with open(path, encoding="utf-8") as f:
            lines = f.read().splitlines()
    except OSError as e:
        raise Reject(f"cannot read witness '{path}': {e.strerror}")
    body = [(n, t.strip()) for n, t in enumerate(lines, 1)]
    body = [(n, t) for n, t in body if t and not t.startswith(";")]
    # A witness ends at its '.'; a further one starts with 'sat'.
    witnesses, start = [], 0
    for i, (_, text) in enumerate(body):
        if text == "." and (i + 1 == len(body) or body[i + 1][1] == "sat"):
            witnesses.append(parse_witness(path, body[start:i + 1]))
            start = i + 1
    if start != len(body) or not witnesses:
        witnesses.append(parse_witness(path, body[start:]))
    return witnesses


def parse_witness(path, body):
    witness = Witness()
    if not body or body[0][1] != "sat":
        raise Reject(f"{path}: the witness does not start with 'sat'")
    if len(body) < 2 or not re.fullmatch(r"b\d+", body[1][1]):
        raise Reject(f"{path}: the second line does not name one b<P>")
    witness.bad = int(body[1][1][1:])
    frame = None
    ended = False
    for number, text in body[2:]:
        where = f"{path}:{number}"
        if ended:
            raise Reject(f"{where}: text after the closing '.'")
        if text == ".":
            ended = True
            continue
        kind = text[0]
        if kind in "#@":
            if not re.fullmatch(r"\d+", text[1:]):
                raise Reject(f"{where}: bad frame header '{text}'")
            table = witness.states if kind == "#" else witness.inputs
            step = int(text[1:])
            if step in table:
                raise Reject(f"{where}: frame {text} given twice")
            frame = table[step] = {}
            continue
        if frame is None:
            raise Reject(f"{where}: assignment outside a frame")
        match = re.fullmatch(r"(\d+) (?:\[(\*|[01]+)\] )?([01]+)(?: (\S+))?",
                             text)
        if not match:
            raise Reject(f"{where}: bad assignment '{text}'")
        position, index = int(match.group(1)), match.group(2)
        if index is None:
            if position in frame:
                raise Reject(f"{where}: position {position} assigned twice")
            frame[position] = (match.group(3), match.group(4), where)
            continue
        # An array: its default ("[*]") and its cells, one line each.
        cells = frame.setdefault(position, ({}, match.group(4), where))[0]
        if not isinstance(cells, dict):
            raise Reject(f"{where}: position {position} assigned twice")
        if index in cells:
            raise Reject(f"{where}: cell [{index}] of {position} assigned "
                         "twice")
        cells[index] = match.group(3)
    if not ended:
        raise Reject(f"{path}: the witness does not end with '.'")
    return witness


def frame_values(model, frame, ids, kind, step, allowed):
    """Checks one frame's assignments; returns {node id: value}."""
    values = {}
    for position, (bits, symbol, where) in sorted(frame.items()):
        if position >= len(ids):
            raise Reject(f"{where}: there is no {kind} {position}")
        node = model.nodes[ids[position]]
        if node.nid not in allowed:
            raise Reject(f"{where}: {kind} {position} takes no value from "
                         f"the witness at step {step}")
        if isinstance(bits, dict) != (node.index_width is not None):
            raise Reject(f"{where}: {kind} {position} is "
                         f"{'an' if node.index_width else 'no'} array")
        if isinstance(bits, dict):
            values[node.nid] = array_value(node, bits, where, kind, position)
            continue
        if len(bits) != node.width:
            raise Reject(f"{where}: {kind} {position} has width {node.width}"
                         f", the value has {len(bits)} digits")
        if symbol is not None and node.symbol is not None and \
                symbol != node.symbol:
            raise Reject(f"{where}: {kind} {position} is '{node.symbol}', "
                         f"not '{symbol}'")
        values[node.nid] = int(bits, 2)
    for nid in allowed:
        if nid not in values:
            position = ids.index(nid)
            raise Reject(f"no value for {kind} {position} (node {nid}) at "
                         f"step {step}")
    return values


def array_value(node, cells, where, kind, position):
    """The array that the witness lines of one array give."""
    for index, bits in cells.items():
        if len(bits) != node.width or \
                (index != "*" and len(index) != node.index_width):
            raise Reject(f"{where}: cell [{index}] of {kind} {position} has "
                         "the wrong width")
    if "*" not in cells:
        raise Reject(f"{where}: {kind} {position} has no default '[*]'")
    return Array(node.index_width, int(cells["*"], 2),
                 {int(i, 2): int(v, 2) for i, v in cells.items() if i != "*"})


def simulate(model, witness):
    """Returns the values of all nodes at each step 0..K."""
    if witness.bad >= len(model.bads):
        raise Reject(f"the model has no bad property b{witness.bad}")
    steps = sorted(witness.inputs)
    if steps != list(range(len(steps))) or not steps:
        raise Reject("the input frames are not @0..@K without gaps")
    last = steps[-1]
    free_states = [s for s in model.states if s not in model.next]
    for step in sorted(witness.states):
        if step > last:
            raise Reject(f"state frame #{step} is past the last step {last}")
        if step > 0 and not free_states:
            raise Reject(f"state frame #{step} although every state has a "
                         "next function")
    history = []
    for step in range(last + 1):
        if step == 0:
            allowed = [s for s in model.states if s not in model.init]
        else:
            allowed = free_states
        frame = witness.states.get(step)
        if frame is None and (step == 0 or allowed):
            raise Reject(f"missing state frame #{step}")
        given = frame_values(model, frame or {}, model.states, "state", step,
                             set(allowed))
        given.update(frame_values(model, witness.inputs[step], model.inputs,
                                  "input", step, set(model.inputs)))
        history.append(evaluate(model, step, given, history))
    return history


def evaluate(model, step, given, history):
    values = dict(given)

    def value(ref):
        node = model.nodes[abs(ref)]
        v = get(node)
        if ref < 0 and node.index_width is not None:
            raise Reject(f"node {node.nid}: a negated array")
        return ~v & mask(node.width) if ref < 0 else v

    pending = set()

    def get(node):
        if node.nid in values:
            return values[node.nid]
        if node.op == "state":
            if step == 0:
                if node.nid in pending:
                    raise Reject(f"the init of state {node.nid} depends on "
                                 "itself")
                pending.add(node.nid)
                v = value(model.init[node.nid])
                if node.index_width is not None and not isinstance(v, Array):
                    v = Array(node.index_width, v)
            else:
                v = history[step - 1][model.next[node.nid]]
            if node.index_width is None:
                v &= mask(node.width)
        elif node.op in ("const", "constd", "consth", "zero", "one", "ones"):
            v = node.extra
        else:
            args = [value(a) for a in node.args]
            widths = [model.nodes[abs(a)].width for a in node.args]
            v = apply(node.op, node, args, widths)
        values[node.nid] = v
        return v

    for nid in sorted(model.nodes):
        node = model.nodes[nid]
        if node.width is not None:
            get(node)
    for state, nxt in model.next.items():
        values[nxt] = value(nxt)
    for ref in model.bads + model.constraints:
        values[ref] = value(ref)
    return values


def touched_cells(model, history):
    """For each array input and state, the indices that the run reads or
    writes in it or in an array made from it (by write, ite, init, next)
    or compared with it, ascending."""
    group = {}

    def root(nid):
        while group.get(nid, nid) != nid:
            nid = group[nid]
        return nid

    def join(a, b):
        group[root(a)] = root(b)

    def is_array(nid):
        return model.nodes[abs(nid)].index_width is not None

    for node in model.nodes.values():
        if node.op in ("write", "ite") and is_array(node.nid):
            for a in node.args:
                if is_array(a):
                    join(node.nid, a)
        if node.op in ("eq", "neq") and is_array(node.args[0]):
            join(node.args[0], node.args[1])
    for table in (model.init, model.next):
        for state, value in table.items():
            if is_array(value):
                join(state, value)
    indices = {}
    for values in history:
        for node in model.nodes.values():
            if node.op in ("read", "write"):
                i = values[node.args[1]] if node.args[1] > 0 else \
                    ~values[-node.args[1]] & \
                    mask(model.nodes[-node.args[1]].width)
                indices.setdefault(root(node.args[0]), set()).add(i)
    return {nid: sorted(indices.get(root(nid), ()))
            for nid in model.inputs + model.states if is_array(nid)}


def trace_names(model, aliases):
    """The names of the inputs and states in the trace, and the outputs it
    prints as signals of their own: [(name, value id)]. An unnamed input or
    state takes the symbol of the first output that names it (not negated);
    an output is a signal unless it has no symbol or names an input or
    state that has its symbol, and it is not an array. With aliases, an
    input or state still unnamed then takes the symbol of the first uext by
    0 bits of it (yosys's name of a wire)."""
    names = {i: model.nodes[i].symbol for i in model.inputs + model.states}
    outputs = []
    for nid, ref, sym in model.outputs:
        if ref > 0 and ref in names:
            if names[ref] is None:
                names[ref] = sym
            if sym is None or names[ref] == sym:
                continue
        if model.nodes[abs(ref)].index_width is None:
            outputs.append((sym or f"output{nid}", ref))
    if aliases:
        for node in sorted(model.nodes.values(), key=lambda n: n.nid):
            if node.op == "uext" and node.extra == 0 and node.symbol and \
                    node.args[0] in names and names[node.args[0]] is None:
                names[node.args[0]] = node.symbol
    for nid in names:
        if names[nid] is None:
            names[nid] = f"{model.nodes[nid].op}{nid}"
    return names, outputs


def check_trace(model, history, bad, path, clocks=(), aliases=False):
    """Compares the printed counterexample with the simulated run; the
    inputs named in clocks are not in it."""
    try:
        with open(path, encoding="utf-8", errors="surrogateescape") as f:
            lines = f.read().splitlines()
    except OSError as e:
        raise Reject(f"cannot read trace '{path}': {e.strerror}")
    names, outputs = trace_names(model, aliases)
    for clock in clocks:
        if not any(names[i] == clock for i in model.inputs):
            raise Reject(f"the model has no input '{clock}'")
    signals = [(escape(names[i]), i) for i in sorted(names)
               if not (i in model.inputs and names[i] in clocks)]
    arrays = [s for s in signals if model.nodes[s[1]].index_width is not None]
    signals = [s for s in signals if s not in arrays]
    cells = touched_cells(model, history)

    def value(values, ref):
        v = values[abs(ref)]
        return ~v & mask(model.nodes[abs(ref)].width) if ref < 0 else v

    expected = [None]
    for step, values in enumerate(history):
        expected.append(f"cycle {step}:")
        expected += [f"  {name} = 0x{values[nid]:x}" for name, nid in signals]
        expected += [f"  {escape(name)} = 0x{value(values, ref):x}"
                     for name, ref in outputs]
        expected += [f"  {name}[0x{i:x}] = 0x{values[nid].read(i):x}"
                     for name, nid in arrays for i in cells[nid]]
    if not lines or not re.fullmatch(r"counterexample for .*:", lines[0]):
        raise Reject(f"{path}:1: no 'counterexample for NAME:' header")
    body = lines[1:len(expected)]
    for number, (want, got) in enumerate(zip(expected[1:], body), 2):
        if want != got:
            raise Reject(f"{path}:{number}: expected '{want}', got '{got}'")
    if len(body) != len(expected) - 1:
        raise Reject(f"{path}: the trace has {len(body)} lines after the "
                     f"header, the run {len(expected) - 1}")
    name = model.bad_names[bad]
    named = f"{escape(name)} (b{bad})" if name else f"b{bad}"
    verdict = f"bad property {named} fails at step {len(history) - 1}"
    rest = lines[len(expected):]
    if rest != [verdict]:
        raise Reject(f"{path}: expected '{verdict}' alone after the trace, "
                     f"got {rest}")


def check_one(model, witness):
    """Checks one witness; returns its simulated history."""
    history = simulate(model, witness)
    for step, values in enumerate(history):
        for index, ref in enumerate(model.constraints):
            if not values[ref]:
                raise Reject(f"constraint {index} fails at step {step}")
    last = len(history) - 1
    if not history[last][model.bads[witness.bad]]:
        raise Reject(f"b{witness.bad} is 0 at the last step {last}")
    return history


def check(args):
    model = parse_model(args.model)
    lines = []
    for i, witness in enumerate(parse_witnesses(args.witness)):
        history = check_one(model, witness)
        if args.trace and i == 0:
            check_trace(model, history, witness.bad, args.trace,
                        getattr(args, "clock", ()),
                        getattr(args, "aliases", False))
        lines.append(f"witness accepted: b{witness.bad} at step "
                     f"{len(history) - 1}")
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(
        description="Replays a BTOR2 witness on its model.")
    parser.add_argument("--trace", help="printed counterexample to compare")
    parser.add_argument("--clock", action="append", default=[],
                        help="an input the trace leaves out (a clock)")
    parser.add_argument("--aliases", action="store_true",
                        help="name unnamed inputs and states after the uext "
                        "by 0 bits of them, as for a model from yosys")
    parser.add_argument("model")
    parser.add_argument("witness")
    args = parser.parse_args()
    sys.setrecursionlimit(100000)
    try:
        print(check(args))
    except Reject as e:
        print(f"check-witness: rejected: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
