# ===- model.py - A BTOR2 model as the checkers read it -------------------===#
#
# The reader of the test suite's checkers: the table of operators, read from
# the reader's Ops.def, and BTOR2 models of bit-vectors and arrays of
# bit-vectors, parsed into nodes. It shares no code with btor2-bmc.
#
# ===----------------------------------------------------------------------===#

import os
import re
import sys


class Reject(Exception):
    """The model, the witness or the trace is wrong; the text says why."""


def mask(width):
    return (1 << width) - 1


def to_signed(value, width):
    return value - (1 << width) if value >> (width - 1) & 1 else value


# The reader's table of operators, found from this file's place in the
# repository (test/tools/norvex_testing); NORVEX_OPS_DEF names another copy
# of it.
OPS_DEF = os.environ.get("NORVEX_OPS_DEF") or os.path.join(
    os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir,
    os.pardir, "include", "norvex", "btor2", "Ops.def")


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
