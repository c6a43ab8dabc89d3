# ===- explicit_states.py - Every reachable state of a small model --------===#
#
# Decides a small bit-vector BTOR2 model by enumerating its states: breadth
# first from the initial states, trying every input value and every value of
# a free state at every step, and evaluating each step with the witness
# checker's evaluator, which shares no code with btor2-bmc. The first depth
# at which some reachable state and inputs satisfy every constraint and a bad
# property is the depth of a shortest counterexample; when every reachable
# state has been tried without one, no bad property can hold. An array state
# or input is one value of its every cell, tried like any other.
#
#   explicit-states.py MODEL
#
# Prints "safe: no bad property can hold (N states)" or "unsafe: a bad
# property holds at step D" and exits 0; exits 1 with a message on stderr
# when the model has too many free bits per step or too many states.
#
# ===----------------------------------------------------------------------===#

import itertools
import sys

from .model import Reject, mask, parse_model
from .semantics import Array, evaluate

MAX_FREE_BITS = 16
MAX_STATES = 1 << 16


class TooLarge(Exception):
    """The model is beyond what enumeration decides quickly."""


def bits_of(node):
    if node.index_width is None:
        return node.width
    return node.width << node.index_width


def domain(node):
    """Every value of a node: a number, or an array of every cell."""
    if node.index_width is None:
        return range(1 << node.width)
    cells = 1 << node.index_width
    return [Array(node.index_width, 0, dict(enumerate(c)))
            for c in itertools.product(range(1 << node.width), repeat=cells)]


def key(node, value):
    """A value as part of a state that sets can hold."""
    if node.index_width is None:
        return value
    return tuple(value.read(i) for i in range(1 << node.index_width))


def unkey(node, value):
    if node.index_width is None:
        return value
    return Array(node.index_width, 0, dict(enumerate(value)))


def assignments(model, nids):
    """Every assignment of values to the nodes nids, as dicts."""
    bits = sum(bits_of(model.nodes[n]) for n in nids)
    if bits > MAX_FREE_BITS:
        raise TooLarge(f"{bits} free bits at a step")
    ranges = [domain(model.nodes[n]) for n in nids]
    for values in itertools.product(*ranges):
        yield dict(zip(nids, values))


def explore(model, values, successors):
    """Returns whether the step's values fail a bad property with every
    constraint holding; else adds the states that may follow to
    successors."""
    if not all(values[c] for c in model.constraints):
        return False
    if any(values[b] for b in model.bads):
        return True
    fixed = {}
    for s in model.states:
        if s in model.next:
            v = values[model.next[s]]
            node = model.nodes[s]
            fixed[s] = v & mask(node.width) if node.index_width is None else v
    free = [s for s in model.states if s not in model.next]
    for rest in assignments(model, free):
        given = {**fixed, **rest}
        successors.add(tuple(key(model.nodes[s], given[s])
                             for s in model.states))
    return False


def decide(model):
    """Returns (depth of a shortest counterexample or None, number of
    reachable states tried)."""
    # Step 0: an init may read an input, so each initial state is tried with
    # the inputs that made it.
    frontier = set()
    free = [s for s in model.states if s not in model.init]
    for given in assignments(model, free + model.inputs):
        if explore(model, evaluate(model, 0, given, []), frontier):
            return 0, len(frontier)
    seen = set()
    for depth in itertools.count(1):
        frontier -= seen
        if not frontier:
            return None, len(seen)
        seen |= frontier
        if len(seen) > MAX_STATES:
            raise TooLarge(f"more than {MAX_STATES} reachable states")
        successors = set()
        for state in frontier:
            for given in assignments(model, model.inputs):
                given.update((s, unkey(model.nodes[s], v))
                             for s, v in zip(model.states, state))
                # All states are given, so no step before is read.
                if explore(model, evaluate(model, 1, given, [None]),
                           successors):
                    return depth, len(seen)
        frontier = successors


def main():
    if len(sys.argv) != 2:
        print("usage: explicit-states.py MODEL", file=sys.stderr)
        return 2
    sys.setrecursionlimit(100000)
    try:
        depth, states = decide(parse_model(sys.argv[1]))
    except (Reject, TooLarge) as e:
        print(f"explicit-states: {e}", file=sys.stderr)
        return 1
    if depth is None:
        print(f"safe: no bad property can hold ({states} states)")
    else:
        print(f"unsafe: a bad property holds at step {depth}")
    return 0

