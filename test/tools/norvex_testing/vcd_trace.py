# ===- vcd_trace.py - Compare a VCD waveform with a text trace ------------===#
#
# Reads a Value Change Dump and the text counterexample that btor2-bmc
# printed beside it, and checks that they show the same run: the top scope
# is the trace's name; every cycle K of the trace is time K of the waveform;
# at each cycle, the variables (named by their scopes below the top joined
# with dots) hold exactly the trace's signals and values. It shares no code
# with the tool and reads any VCD writer's output (fst2vcd's too), so the
# declarations and identifier codes are checked against the format's rules.
#
#   vcd-trace.py [--clock=NAME] VCD TRACE
#
# With --clock, NAME is a 1-bit variable of the VCD that the trace leaves
# out, a clock that rises at the start of each cycle: cycle K is times 2K,
# where NAME is 1, and 2K+1, where it is 0, with the trace's values at both.
#
# Names: a VCD name's escapes (\HH, the byte in hex) and a trace name's
# (\\ and \xHH) are decoded, and then a trace name's leading backslash,
# which Yosys writes before public names, is dropped.
# Exit 0 with "VCD matches the trace: N signals, K cycles" on stdout, or 1
# with the first difference on stderr.
#
# ===----------------------------------------------------------------------===#

import collections
import re
import sys


class Mismatch(Exception):
    """The waveform is malformed or differs from the trace; the text says
    why."""


Var = collections.namedtuple("Var", "name width")


def unescape(name):
    out = bytearray()
    i = 0
    raw = name.encode("ascii")
    while i < len(raw):
        if raw[i:i + 1] == b"\\" and re.fullmatch(rb"[0-9A-Fa-f]{2}",
                                                    raw[i + 1:i + 3]):
            out.append(int(raw[i + 1:i + 3], 16))
            i += 3
        else:
            out.append(raw[i])
            i += 1
    return out.decode("latin-1")


def unescape_trace(name):
    return re.sub(r"\\(\\|x[0-9a-f]{2})",
                  lambda m: "\\" if m.group(1) == "\\" else
                  chr(int(m.group(1)[1:], 16)), name)


def check_printable(what, text):
    if not text or any(not 33 <= ord(c) <= 126 for c in text):
        raise Mismatch(f"{what} {text!r} is not printable ASCII")


def read_declarations(tokens):
    """Reads up to $enddefinitions. Returns the top scope's name and
    {code: Var}."""
    scopes, top, variables = [], None, {}
    while True:
        word = next(tokens, None)
        if word is None:
            raise Mismatch("no $enddefinitions")
        if word == "$enddefinitions":
            if next(tokens, None) != "$end":
                raise Mismatch("$enddefinitions without $end")
            if scopes:
                raise Mismatch(f"scope {scopes[-1]} is not closed")
            return top, variables
        if word == "$scope":
            kind, name, end = next(tokens), next(tokens), next(tokens)
            if end != "$end":
                raise Mismatch(f"$scope {kind} {name} without $end")
            check_printable("scope name", name)
            if not scopes:
                if top is not None:
                    raise Mismatch(f"a second top scope {name}")
                top = unescape(name)
            scopes.append(unescape(name))
        elif word == "$upscope":
            if next(tokens) != "$end" or not scopes:
                raise Mismatch("unbalanced $upscope")
            scopes.pop()
        elif word == "$var":
            fields = []
            while (field := next(tokens)) != "$end":
                fields.append(field)
            if len(fields) not in (4, 5):
                raise Mismatch(f"$var {' '.join(fields)}: wrong fields")
            kind, size, code, ref = fields[:4]
            if not scopes:
                raise Mismatch(f"variable {ref} outside any scope")
            check_printable("identifier code", code)
            check_printable("variable name", ref)
            if code in variables:
                raise Mismatch(f"identifier code {code} declared twice")
            width = int(size)
            if len(fields) == 5 and fields[4] != f"[{width - 1}:0]":
                raise Mismatch(f"variable {ref}: range {fields[4]} for "
                               f"size {width}")
            name = ".".join(scopes[1:] + [unescape(ref)])
            variables[code] = Var(name, width)
        elif word.startswith("$"):
            # $timescale, $date, $version, $comment: skipped to their $end.
            while next(tokens) != "$end":
                pass
        else:
            raise Mismatch(f"unexpected {word!r} among the declarations")


def read_changes(tokens, variables):
    """Returns [(time, {code: value})] in order of time."""
    steps = []
    for word in tokens:
        if word in ("$dumpvars", "$dumpall", "$dumpon", "$dumpoff", "$end"):
            continue
        if word.startswith("#"):
            time = int(word[1:])
            if steps and time <= steps[-1][0]:
                raise Mismatch(f"time #{time} after #{steps[-1][0]}")
            steps.append((time, {}))
            continue
        if not steps:
            raise Mismatch(f"value {word!r} before the first time")
        if word[0] in "bB":
            bits, code = word[1:], next(tokens)
        elif word[0] in "01xXzZ":
            bits, code = word[0], word[1:]
        else:
            raise Mismatch(f"unexpected {word!r} among the values")
        if code not in variables:
            raise Mismatch(f"value for undeclared code {code}")
        if not re.fullmatch("[01]+", bits):
            raise Mismatch(f"{variables[code].name}: value {bits} is not "
                           "binary")
        value = int(bits, 2)
        if value >> variables[code].width:
            raise Mismatch(f"{variables[code].name}: value {bits} is wider "
                           f"than {variables[code].width} bits")
        steps[-1][1][code] = value
    return steps


def read_vcd(path):
    with open(path, encoding="ascii") as f:
        tokens = iter(f.read().split())
    top, variables = read_declarations(tokens)
    return top, variables, read_changes(tokens, variables)


def read_trace(path):
    """Returns the trace's name and [[(name, value)] per cycle]."""
    name, cycles = None, []
    with open(path, encoding="latin-1") as f:
        for line in f.read().splitlines():
            if m := re.fullmatch("counterexample for (.*):", line):
                name = unescape_trace(m.group(1))
            elif m := re.fullmatch(r"cycle (\d+):", line):
                if int(m.group(1)) != len(cycles):
                    raise Mismatch(f"trace: {line} out of order")
                cycles.append([])
            elif m := re.fullmatch(r"  (.*) = 0x([0-9a-f]+)", line):
                signal = unescape_trace(m.group(1))
                if len(signal) > 1 and signal.startswith("\\"):
                    signal = signal[1:]
                cycles[-1].append((signal, int(m.group(2), 16)))
    if name is None or not cycles:
        raise Mismatch("trace: no counterexample")
    return name, cycles


def compare(vcd_path, trace_path, clock=None):
    top, variables, steps = read_vcd(vcd_path)
    name, cycles = read_trace(trace_path)
    if top != name:
        raise Mismatch(f"top scope {top!r}, trace of {name!r}")
    if not steps or steps[0][0] != 0:
        raise Mismatch("the values do not start at time #0")
    missing = [v.name for c, v in variables.items() if c not in steps[0][1]]
    if missing:
        raise Mismatch(f"no value at time #0 for {', '.join(missing)}")
    if clock is not None and Var(clock, 1) not in variables.values():
        raise Mismatch(f"no 1-bit variable {clock}")
    # The times of each cycle, with the clock's value at each.
    times = [(cycle, None) for cycle in range(len(cycles))]
    if clock is not None:
        times = [(2 * cycle + half, 1 - half)
                 for cycle in range(len(cycles)) for half in (0, 1)]
    if steps[-1][0] > len(times):
        raise Mismatch(f"time #{steps[-1][0]} after the last cycle "
                       f"{len(cycles) - 1} has ended")
    values, pending = {}, list(steps)
    for time, level in times:
        want = list(cycles[time // (1 if clock is None else 2)])
        if clock is not None:
            want.append((clock, level))
        while pending and pending[0][0] <= time:
            values.update(pending.pop(0)[1])
        got = sorted((variables[c].name, v) for c, v in values.items())
        if got != sorted(want):
            extra = sorted(set(got) - set(want))
            lacking = sorted(set(want) - set(got))
            raise Mismatch(f"time #{time}: the VCD has {extra}, the trace "
                           f"{lacking}")
    return len(variables), len(cycles)


def main():
    args = sys.argv[1:]
    clock = None
    if args and args[0].startswith("--clock="):
        clock = args.pop(0)[len("--clock="):]
    if len(args) != 2:
        print("usage: vcd-trace.py [--clock=NAME] VCD TRACE", file=sys.stderr)
        return 2
    try:
        signals, cycles = compare(args[0], args[1], clock)
    except (Mismatch, StopIteration, ValueError) as e:
        print(f"vcd-trace: {e or 'unexpected end of the file'}",
              file=sys.stderr)
        return 1
    print(f"VCD matches the trace: {signals} signals, {cycles} cycles")
    return 0

