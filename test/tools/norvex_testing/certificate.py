# ===- certificate.py - Checks an invariant certificate with Z3 -----------===#
#
# Checks the certificate btor2-bmc --certificate writes for a proof, against
# the model (bit-vectors and arrays), with Z3's Python bindings and the witness checker's reader; it
# shares no code with the tool. The certificate's states and inputs are the
# model's, in their order, then maybe a 1-bit input "first"; its output
# "invariant" is Inv. With S the states, I the inputs, N(S, I) the next
# values, Init(S, I) every init holding, C(S, I) every constraint and B(S, I)
# some bad property, it checks with Z3 that these have no solution:
#
#   Init(S, I), first = 1, not Inv(S, first)
#   Inv(S, first), C(S, I), first => Init(S, I), not Inv(N(S, I), 0)
#   Inv(S, first), C(S, I), first => Init(S, I), B(S, I)
#
# (without "first", the same with Init dropped from the last two), and that
# the certificate's own bad property cannot hold at step 0. Then no run of
# the model reaches a bad property.
#
# The certificate of a proof over abstracted memories has more inputs after
# those: "cell0", "cell1", ..., indices of its arrays, and Inv(S, first, X)
# over them holds for every X. The first two checks are then made for free
# cells X, kept by the step; the third once per bad property B, with the
# cells whose output "instance.B.N" gives an index set to it (the others
# free), which is where the abstraction was checked:
#
#   Inv(S, first, X[N := instance.B.N]), C(S, I), first => Init(S, I), B(S, I)
#
#   check-certificate.py MODEL CERTIFICATE
#
# Prints "certificate holds" and exits with 0, or says what fails and exits
# with 1.
#
# ===----------------------------------------------------------------------===#

import sys

import z3

from .model import Reject, parse_model


def bool_bv(b):
    return z3.If(b, z3.BitVecVal(1, 1), z3.BitVecVal(0, 1))


def is_true(x):
    return x == z3.BitVecVal(1, 1)


def translate(model, leaves):
    """Returns a function from node id (negative for not) to a Z3 term;
    leaves maps input and state ids to terms."""
    terms = {}

    def width(nid):
        return model.nodes[abs(nid)].width

    def term(ref):
        t = node(abs(ref))
        return ~t if ref < 0 else t

    def node(root):
        # Operands first, without recursion: a model's cone may be deeper
        # than Python's recursion limit.
        stack = [root]
        while stack:
            nid = stack[-1]
            if nid in terms:
                stack.pop()
                continue
            pending = [abs(x) for x in model.nodes[nid].args
                       if abs(x) not in terms]
            if pending:
                stack.extend(pending)
                continue
            stack.pop()
            terms[nid] = make(nid)
        return terms[root]

    def make(nid):
        n = model.nodes[nid]
        a = [term(x) for x in n.args]
        w = n.width
        op = n.op
        if op in ("input", "state"):
            t = leaves[nid]
        elif op in ("const", "constd", "consth", "zero", "one", "ones"):
            t = z3.BitVecVal(n.extra, w)
        elif op == "not":
            t = ~a[0]
        elif op == "inc":
            t = a[0] + 1
        elif op == "dec":
            t = a[0] - 1
        elif op == "neg":
            t = -a[0]
        elif op == "redand":
            t = bool_bv(a[0] == z3.BitVecVal(-1, width(n.args[0])))
        elif op == "redor":
            t = bool_bv(a[0] != 0)
        elif op == "redxor":
            t = z3.Extract(0, 0, a[0])
            for i in range(1, width(n.args[0])):
                t = t ^ z3.Extract(i, i, a[0])
        elif op == "sext":
            t = z3.SignExt(n.extra, a[0])
        elif op == "uext":
            t = z3.ZeroExt(n.extra, a[0])
        elif op == "slice":
            t = z3.Extract(n.extra[0], n.extra[1], a[0])
        elif op == "concat":
            t = z3.Concat(a[0], a[1])
        elif op == "ite":
            t = z3.If(is_true(a[0]), a[1], a[2])
        elif op == "read":
            t = z3.Select(a[0], a[1])
        elif op == "write":
            t = z3.Store(a[0], a[1], a[2])
        else:
            t = binary(op, a[0], a[1], width(n.args[0]))
        return t

    return term


def binary(op, x, y, w):
    cmp = {"eq": lambda: x == y, "neq": lambda: x != y,
           "sgt": lambda: x > y, "sgte": lambda: x >= y,
           "slt": lambda: x < y, "slte": lambda: x <= y,
           "ugt": lambda: z3.UGT(x, y), "ugte": lambda: z3.UGE(x, y),
           "ult": lambda: z3.ULT(x, y), "ulte": lambda: z3.ULE(x, y),
           "iff": lambda: x == y,
           "implies": lambda: z3.Or(x == 0, y == 1)}
    if op in cmp:
        return bool_bv(cmp[op]())
    plain = {"and": lambda: x & y, "or": lambda: x | y, "xor": lambda: x ^ y,
             "nand": lambda: ~(x & y), "nor": lambda: ~(x | y),
             "xnor": lambda: ~(x ^ y), "add": lambda: x + y,
             "sub": lambda: x - y, "mul": lambda: x * y,
             "udiv": lambda: z3.UDiv(x, y), "urem": lambda: z3.URem(x, y),
             "sdiv": lambda: x / y, "srem": lambda: z3.SRem(x, y),
             "smod": lambda: z3.SMod(x, y), "sll": lambda: x << y,
             "srl": lambda: z3.LShR(x, y), "sra": lambda: x >> y,
             "rol": lambda: z3.RotateLeft(x, z3.URem(y, w)),
             "ror": lambda: z3.RotateRight(x, z3.URem(y, w))}
    if op in plain:
        return plain[op]()
    # The overflow predicates, on one more bit (twice as many for products).
    sx, sy = z3.SignExt(w, x), z3.SignExt(w, y)
    ux, uy = z3.ZeroExt(w, x), z3.ZeroExt(w, y)
    lo, hi = -(1 << (w - 1)), (1 << (w - 1)) - 1

    def out_of_signed(t):
        return z3.Or(t < lo, t > hi)
    over = {"saddo": lambda: out_of_signed(sx + sy),
            "ssubo": lambda: out_of_signed(sx - sy),
            "smulo": lambda: out_of_signed(sx * sy),
            "uaddo": lambda: z3.UGT(ux + uy, (1 << w) - 1),
            "usubo": lambda: z3.ULT(x, y),
            "umulo": lambda: z3.UGT(ux * uy, (1 << w) - 1),
            "sdivo": lambda: z3.And(x == lo, y == -1)}
    if op in over:
        return bool_bv(over[op]())
    raise Reject(f"unsupported operator '{op}'")


def invariant_id(path):
    with open(path) as f:
        for line in f:
            tokens = line.split(";")[0].split()
            if len(tokens) >= 4 and tokens[1] == "output" and \
                    tokens[3] == "invariant":
                return int(tokens[2])
    raise Reject(f"{path}: no output 'invariant'")


def outputs_named(path, prefix):
    """The ids of the outputs whose symbols start with prefix, by symbol."""
    found = {}
    with open(path) as f:
        for line in f:
            tokens = line.split(";")[0].split()
            if len(tokens) >= 4 and tokens[1] == "output" and \
                    tokens[3].startswith(prefix):
                found[tokens[3]] = int(tokens[2])
    return found


def leaf(name, node):
    """A Z3 constant of the node's sort: a bit-vector or an array."""
    if node.index_width is None:
        return z3.BitVec(name, node.width)
    return z3.Array(name, z3.BitVecSort(node.index_width),
                    z3.BitVecSort(node.width))


def initial(state, value):
    """The value an init gives a state: a bit-vector init of an array gives
    every element."""
    if state.index_width is not None and z3.is_bv(value):
        return z3.K(z3.BitVecSort(state.index_width), value)
    return value


def unsat(what, *facts):
    s = z3.Solver()
    s.add(*facts)
    r = s.check()
    if r == z3.unsat:
        return
    raise Reject(f"{what}" + ("" if r == z3.sat else f" ({r})"))


def check(model_path, cert_path):
    model = parse_model(model_path)
    cert = parse_model(cert_path)
    if len(cert.states) != len(model.states):
        raise Reject("the certificate's states are not the model's")
    extra = cert.inputs[len(model.inputs):]
    cells = [x for x in extra if cert.nodes[x].symbol.startswith("cell")]
    extra = extra[:len(extra) - len(cells)]
    if len(extra) > 1 or len(cert.inputs) < len(model.inputs) or \
            (extra and (cert.nodes[extra[0]].symbol != "first" or
                        cert.nodes[extra[0]].width != 1)) or \
            [cert.nodes[x].symbol for x in cells] != \
            [f"cell{n}" for n in range(len(cells))]:
        raise Reject("the certificate's inputs are the model's, 'first' "
                        "and cells")
    if cert.init or cert.next or cert.constraints:
        raise Reject("the certificate has init, next or constraints")

    # The model's terms over the current states and inputs.
    cur = {s: leaf(f"s{i}", model.nodes[s])
           for i, s in enumerate(model.states)}
    inp = {x: leaf(f"i{i}", model.nodes[x])
           for i, x in enumerate(model.inputs)}
    for a, b in zip(model.states + model.inputs, cert.states + cert.inputs):
        if (model.nodes[a].width, model.nodes[a].index_width) != \
                (cert.nodes[b].width, cert.nodes[b].index_width):
            raise Reject("a state or input of the certificate has "
                            "another sort")
    m = translate(model, {**cur, **inp})
    init = z3.And([cur[s] == initial(model.nodes[s], m(v))
                   for s, v in model.init.items()] + [True])
    cons = z3.And([is_true(m(c)) for c in model.constraints] + [True])
    bad = z3.Or([is_true(m(b)) for b in model.bads] + [False])
    nxt = {s: (m(model.next[s]) if s in model.next else
               leaf(f"free{i}", model.nodes[s]))
           for i, s in enumerate(model.states)}

    first = z3.BitVec("first", 1)

    free_cells = [z3.BitVec(f"cell{n}", cert.nodes[x].width)
                  for n, x in enumerate(cells)]

    def leaves_of(states, first_value, cell_values):
        leaves = {b: states[a] for a, b in zip(model.states, cert.states)}
        leaves.update({b: inp[a] for a, b in zip(model.inputs, cert.inputs)})
        if extra:
            leaves[extra[0]] = first_value
        leaves.update(zip(cells, cell_values))
        return leaves

    def inv(states, first_value, cell_values=free_cells):
        leaves = leaves_of(states, first_value, cell_values)
        return is_true(translate(cert, leaves)(invariant_id(cert_path)))

    now, after = inv(cur, first), inv(nxt, z3.BitVecVal(0, 1))
    step = [now, cons]
    if extra:
        step.append(z3.Implies(first == 1, init))
    unsat("the invariant fails on an initial state", init, first == 1,
          z3.Not(now))
    unsat("a step leaves the invariant", *step, z3.Not(after))
    if not cells:
        unsat("the invariant holds on a bad state", *step, bad)
    # With cells, each bad property where its reads are at their cells. An
    # instance reads the model's values alone, so its term is the same
    # over any cells.
    instances = outputs_named(cert_path, "instance.")
    terms = translate(cert, leaves_of(cur, first, free_cells))
    for b, prop in enumerate(model.bads if cells else []):
        at = list(free_cells)
        for name, nid in instances.items():
            _, bad_index, cell = name.split(".")
            if int(bad_index) == b:
                at[int(cell)] = terms(nid)
        step_b = [inv(cur, first, at), cons]
        if extra:
            step_b.append(z3.Implies(first == 1, init))
        unsat("the invariant holds on a bad state", *step_b,
              is_true(m(prop)))
    # The certificate as a model of its own, at step 0.
    leaves = {n: leaf(f"c{n}", cert.nodes[n])
              for n in cert.states + cert.inputs}
    c = translate(cert, leaves)
    unsat("the certificate's bad property can hold",
          z3.Or([is_true(c(b)) for b in cert.bads] + [False]))


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: check-certificate.py MODEL CERTIFICATE")
    try:
        check(sys.argv[1], sys.argv[2])
    except Reject as e:
        print(f"certificate refused: {e}")
        sys.exit(1)
    print("certificate holds")

