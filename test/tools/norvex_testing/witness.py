# ===- witness.py - Replay a BTOR2 witness on its model -------------------===#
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
import re
import sys

from .model import Reject, mask, parse_model
from .semantics import Array, evaluate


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

