# ===- semantics.py - The concrete value of every operator ----------------===#
#
# The checkers' evaluator: the value of each operator on its arguments, the
# arrays as a default and cells, and the values of every node of a model at
# one step. Importing it stops the program, naming them, unless it knows
# every operator of Ops.def and no other.
#
# ===----------------------------------------------------------------------===#

import sys

from .model import BY_NAME, OPS, OPS_DEF, Reject, mask, to_signed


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
