#!/usr/bin/env python3
# ===- report.py - Write the comparison of btor2-bmc with its peers -------===#
#
# Reads what benchmarks/peer/run.sh left in its output folder (answers.tsv,
# one hyperfine JSON export per model, startup.json, growth.tsv, proofs.tsv,
# arrays.txt and their exports, and the --time lines of btor2-bmc) and writes
# the Markdown report: machine and versions, the targets, per model each
# tool's answer, mean and spread, and btormc time / btor2-bmc time, start-up,
# growth with the bound and proof times. It also writes summary.json, the
# figures of the report, into the output folder.
#
#   report.py --out=DIR --report=FILE --command=TEXT --bmc=FILE --built=TEXT
#             --btormc=FILE [--btorsim=FILE] --engines="NAME..."
#
# ===----------------------------------------------------------------------===#

import argparse
import csv
import json
import math
import os
import platform
import re
import statistics
import subprocess


def first_line(argv):
    """The first non-empty line a command prints, or "unknown"."""
    try:
        run = subprocess.run(argv, capture_output=True, text=True)
    except OSError:
        return "unknown"
    for line in (run.stdout + run.stderr).splitlines():
        if line.strip() and not line.startswith("ABC command line"):
            return line.strip()
    return "unknown"


def source_state():
    """The commit measured, and whether the tree differed from it."""
    run = subprocess.run(["git", "rev-parse", "--short", "HEAD"],
                         capture_output=True, text=True)
    if run.returncode != 0:
        return "a tree outside git"
    commit = "commit " + run.stdout.strip()
    dirty = subprocess.run(
        ["git", "status", "--porcelain", "--", "include", "lib", "tools"],
        capture_output=True, text=True).stdout.strip()
    return commit + (" with local changes" if dirty else "")


def cpu_model():
    text = subprocess.run(["lscpu"], capture_output=True, text=True).stdout
    for line in text.splitlines():
        if line.startswith("Model name:"):
            return line.split(":", 1)[1].strip()
    return platform.processor() or "unknown"


def load_times(path):
    """Mean and standard deviation in seconds of each named command."""
    with open(path) as f:
        results = json.load(f)["results"]
    return {r["command"]: (r["mean"], r["stddev"] or 0.0, r["times"])
            for r in results}


def out_of_time(limit):
    """The timing of a peer that ran out of its limit: the limit, no spread.

    A ratio over it is a lower bound."""
    return (limit, None, [])


def capped(timing):
    return timing[1] is None


def ms(timing):
    mean, sd, _ = timing
    if capped(timing):
        return f"> {mean * 1e3:.0f} (out of time)"
    return f"{mean * 1e3:.1f} ± {sd * 1e3:.1f}"


def ratio_text(x, lower_bound=False):
    return (">" if lower_bound else "") + (f"{x:.2f}" if x < 10 else f"{x:.1f}")


def phase_times(out, model, engine):
    """The phases btor2-bmc printed with --time on the answering run."""
    path = os.path.join(out, "runs", f"{model}.{engine}.trace.err")
    try:
        with open(path) as f:
            text = f.read()
    except OSError:
        return None
    m = re.search(r"parse ([\d.]+) ms, solve ([\d.]+) ms, self-check "
                  r"([\d.]+) ms, print ([\d.]+) ms", text)
    return tuple(float(x) for x in m.groups()) if m else None


def read_models(out, limit):
    """Models in run order: name -> kind, bound, expected, tool answers."""
    models = {}
    with open(os.path.join(out, "answers.tsv")) as f:
        for row in csv.DictReader(f, delimiter="\t"):
            entry = models.setdefault(row["model"], {
                "kind": row["kind"], "bound": int(row["bound"]),
                "expected": row["expected"], "answers": {}})
            entry["answers"][row["tool"]] = row["answer"]
    for name, entry in models.items():
        entry["times"] = load_times(os.path.join(out, "times", name + ".json"))
        for tool, answer in entry["answers"].items():
            if answer == "timeout":
                entry["times"][tool] = out_of_time(limit)
    return models


def read_growth(out):
    growth = {}
    with open(os.path.join(out, "growth.tsv")) as f:
        for row in csv.DictReader(f, delimiter="\t"):
            growth.setdefault(row["model"], {})[int(row["bound"])] = \
                load_times(os.path.join(out, "times", row["file"]))
    return growth


def read_proofs(out, limit):
    """Design -> bound, each tool's answer and the times of the proofs."""
    proofs = {}
    with open(os.path.join(out, "proofs.tsv")) as f:
        for row in csv.DictReader(f, delimiter="\t"):
            entry = proofs.setdefault(row["model"], {
                "bound": int(row["bound"]), "answers": {}})
            entry["answers"][row["tool"]] = row["answer"]
    for name, entry in proofs.items():
        entry["times"] = load_times(
            os.path.join(out, "times", f"prove.{name}.json"))
        if entry["answers"]["abc-pdr"] == "timeout":
            entry["times"]["abc-pdr"] = out_of_time(limit)
    return proofs


def read_text(path):
    with open(path) as f:
        return f.read().strip()


SOURCES = {"verilog": "Verilog", "array": "BTOR2, arrays", "btor2": "BTOR2"}


def answer_text(answer):
    return "none" if answer == "none" else f"step {answer}"


def model_table(models, engines):
    tools = engines + ["btormc", "yosys-smtbmc", "abc-bmc3"]
    head = ["model", "from", "bound", "answer"] + \
        [f"{t} (ms)" for t in tools] + \
        [f"btormc / {e}" for e in engines]
    lines = ["| " + " | ".join(head) + " |",
             "| --- | --- | ---: | --- |" + " ---: |" * (len(head) - 4)]
    for name, m in models.items():
        cells = [name, SOURCES[m["kind"]],
                 str(m["bound"]), answer_text(m["expected"])]
        cells += [ms(m["times"][t]) if t in m["times"] else "–"
                  for t in tools]
        cells += [ratio_text(m["times"]["btormc"][0] / m["times"][e][0],
                             capped(m["times"]["btormc"]))
                  for e in engines]
        lines.append("| " + " | ".join(cells) + " |")
    return lines


def doubling(series):
    """The time factor per doubling of the bound, from N to 4N."""
    bounds = sorted(series)
    return math.sqrt(series[bounds[-1]][0] / series[bounds[0]][0])


def doubling_spread(series):
    """The standard deviation of doubling(series), from the times' spreads."""
    bounds = sorted(series)
    low, high = series[bounds[0]], series[bounds[-1]]
    return doubling(series) * 0.5 * math.hypot(low[1] / low[0],
                                               high[1] / high[0])


def main():
    parser = argparse.ArgumentParser()
    for option in ("out", "report", "command", "bmc", "built", "btormc",
                   "engines"):
        parser.add_argument("--" + option, required=True)
    parser.add_argument("--btorsim", default="")
    parser.add_argument("--peer-timeout", type=float, required=True)
    args = parser.parse_args()
    out, engines = args.out, args.engines.split()
    head = engines[0]
    models = read_models(out, args.peer_timeout)
    startup = load_times(os.path.join(out, "startup.json"))
    growth = read_growth(out)
    proofs = read_proofs(out, args.peer_timeout)
    arrays = read_text(os.path.join(out, "arrays.txt"))
    array_names = [n for n, m in models.items() if m["kind"] == "array"]

    ratios = {e: {n: m["times"]["btormc"][0] / m["times"][e][0]
                  for n, m in models.items()} for e in engines}
    designs = [n for n, m in models.items() if m["kind"] == "verilog"]
    behind_smtbmc = {e: [n for n in designs
                         if models[n]["times"][e][0] >=
                         models[n]["times"]["yosys-smtbmc"][0]]
                     for e in engines}
    factors = {name: {tool: doubling({k: t[tool] for k, t in s.items()})
                      for tool in next(iter(s.values()))}
               for name, s in growth.items()}
    spreads = {name: {tool: doubling_spread({k: t[tool]
                                             for k, t in s.items()})
                      for tool in next(iter(s.values()))}
               for name, s in growth.items()}
    summary = {
        "engines": engines,
        "ratios": ratios,
        "median": {e: statistics.median(r.values()) for e, r in ratios.items()},
        "minimum": {e: min(r.values()) for e, r in ratios.items()},
        "startup_ms": {t: v[0] * 1e3 for t, v in startup.items()},
        "behind_yosys_smtbmc": behind_smtbmc,
        "growth_per_doubling": factors,
        "arrays": arrays,
        "proofs": {n: {"answers": p["answers"],
                       "mean_ms": {t: v[0] * 1e3
                                   for t, v in p["times"].items()}}
                   for n, p in proofs.items()},
        "answers": {n: m["answers"] for n, m in models.items()},
    }
    with open(os.path.join(out, "summary.json"), "w") as f:
        json.dump(summary, f, indent=1)
        f.write("\n")

    runs = sorted({len(t[2]) for m in models.values()
                   for t in m["times"].values() if not capped(t)})
    timeouts = [f"{t} on {n}" for n, m in models.items()
                for t, a in m["answers"].items() if a == "timeout"]
    n_designs = len(designs)
    lines = [
        "# btor2-bmc beside btormc, yosys-smtbmc and ABC",
        "",
        f"`benchmarks/peer/run.sh` runs btor2-bmc beside btormc, the "
        f"reference bounded model checker for BTOR2, on {len(models)} models: "
        f"{len(models) - n_designs - len(array_names)} BTOR2 models "
        "written elsewhere, "
        f"{len(array_names)} models with memories (BTOR2 arrays) and "
        f"{n_designs} Verilog designs in `benchmarks/peer/`, which Yosys "
        "turns into BTOR2 for both, into SMT-LIB 2 for yosys-smtbmc (on Z3) "
        "and into AIGER for ABC's `bmc3`. Every tool checks steps 0 to the "
        "bound (btormc `-kmax N`, yosys-smtbmc `-t N+1`, `bmc3 -F N+1`) and "
        "stops at the first failing step. The AIGER flow (`flatten; delete "
        "-output o:*; memory_map; opt_clean; async2sync; setundef -undriven "
        "-anyseq; techmap; opt -fast -keepdc; dffunmap; abc -g AND -fast`, "
        "then `fold; logic; undc; strash; zero` in ABC) keeps "
        "uninitialised registers free and assumptions as constraints; "
        "without `-keepdc`, `undc`/`zero` and `fold` ABC answers wrong on "
        "some designs. The script stops unless every "
        "tool gives the expected answer, every witness of btor2-bmc passes "
        "`test/tools/check-witness.py`"
        + (" and btorsim, as does every witness of btormc"
           if args.btorsim else "")
        + ". Times are wall-clock, whole process, from hyperfine without a "
        f"shell, one warm-up run then {', '.join(map(str, runs))} runs: mean "
        "± standard deviation. A ratio btormc / btor2-bmc above 1 means "
        "btor2-bmc is faster. A peer gets "
        f"{args.peer_timeout:.0f} s to answer; one out of time is not timed "
        "and its ratio, over that limit, is a lower bound ("
        + ("; ".join(timeouts) if timeouts else "none here") + ").",
        "",
        f"Reproduce: `{args.command}`, with BTORMC the path of btormc, "
        "BTORSIM that of btorsim (both built by hand, outside the project) "
        "and SHARED_MODELS the folder of the shared models. Raw data: "
        "`build-peer/peer/` (summary.json, hyperfine exports, every log).",
        "",
        f"- Machine: {cpu_model()}, {os.cpu_count()} logical CPUs, Linux "
        f"{platform.release()}; load average (1, 5, 15 minutes) "
        f"{read_text(os.path.join(out, 'load.txt'))} at the start and "
        f"{' '.join(f'{x:.1f}' for x in os.getloadavg())} at the end (the "
        "machine is shared, so other work adds noise)",
        f"- {first_line([args.bmc, '--version'])}, "
        + (f"built from {source_state()} (Release)" if args.built == "tree"
           else args.built),
        f"- btormc {first_line([args.btormc, '--version'])} (Boolector, "
        "CaDiCaL from Debian)",
        f"- {first_line(['yosys', '-V'])}; yosys-smtbmc on "
        f"{first_line(['z3', '--version'])}",
        f"- ABC: {first_line(['berkeley-abc', '-c', 'version'])}",
        f"- {first_line(['hyperfine', '--version'])}",
        "",
        "## Targets",
        "",
        "| target | " + " | ".join(engines) + " |",
        "| --- |" + " --- |" * len(engines),
    ]
    startup_ratio = {e: startup[e][0] / startup["btormc"][0] for e in engines}

    def row(label, cells):
        lines.append(f"| {label} | " + " | ".join(cells) + " |")

    def verdict(ok):
        return "met" if ok else "missed"

    row("btormc / btor2-bmc at least 1.0 in the median",
        [f"{summary['median'][e]:.2f}: "
         f"{verdict(summary['median'][e] >= 1.0)}" for e in engines])
    row("and at least 0.5 on every model",
        [f"minimum {summary['minimum'][e]:.2f} "
         f"({min(ratios[e], key=ratios[e].get)}); "
         f"{sum(r < 0.5 for r in ratios[e].values())} of {len(models)} below "
         f"0.5: {verdict(summary['minimum'][e] >= 0.5)}" for e in engines])
    if array_names:
        row("the same on the models with memories",
            [f"median {statistics.median(ratios[e][n] for n in array_names):.2f}"
             f", minimum {min(ratios[e][n] for n in array_names):.2f}"
             for e in engines])
    row("start-up at most 2x btormc's",
        [f"{startup[e][0] * 1e3:.1f} ms against "
         f"{startup['btormc'][0] * 1e3:.1f} ms, {startup_ratio[e]:.1f}x: "
         f"{verdict(startup_ratio[e] <= 2)}" for e in engines])
    row("ahead of yosys-smtbmc on every design",
        [f"behind on {len(behind_smtbmc[e])} of {n_designs}"
         + (f" ({', '.join(behind_smtbmc[e])})" if behind_smtbmc[e] else "")
         + f": {verdict(not behind_smtbmc[e])}" for e in engines])
    def growth_cell(e):
        steeper = [n for n, f in factors.items() if f[e] > f["btormc"]]
        # Steeper by less than the two factors' spreads together.
        close = [n for n in steeper
                 if factors[n][e] - factors[n]["btormc"] <=
                 math.hypot(spreads[n][e], spreads[n]["btormc"])]
        text = "; ".join(f"{name} {f[e]:.1f}x per doubling against "
                         f"{f['btormc']:.1f}x" for name, f in factors.items())
        text += ": " + verdict(not steeper)
        if close:
            text += (f" ({', '.join(close)} steeper by less than the spread "
                     "of the factors)")
        return text

    row("growth with the bound no steeper than btormc's",
        [growth_cell(e) for e in engines])

    lines += ["", "## Models", "", f"Models with memories: {arrays}.",
              ""] + model_table(models, engines)
    lines += [
        "",
        "Answer: every tool's, which the script checks agree with the "
        "expected one (step of the shortest counterexample, or none up to "
        "the bound). " + " ".join(
            f"btormc / {e}: median {summary['median'][e]:.2f}, minimum "
            f"{summary['minimum'][e]:.2f}, maximum "
            f"{max(ratios[e].values()):.2f}." for e in engines),
        "",
        "## Start-up",
        "",
        "On `benchmarks/peer/one-state.btor2` (one state bit, bound 1, no "
        "counterexample); `btor2-bmc --version` is the process with its "
        "libraries loaded and nothing done; `true` (`/bin/true`) and the "
        "empty C++ programs, built by the script, are what a process, the "
        "C++ library and LLVM Support cost on their own.",
        "",
        "| command | time (ms) |",
        "| --- | ---: |",
    ]
    lines += [f"| {t} | {ms(v)} |" for t, v in startup.items()]
    lines += [
        "",
        "## Growth with the bound",
        "",
        "Time at bounds N, 2N and 4N on models without a counterexample up "
        "to 4N; the factor per doubling of the bound is the square root of "
        "time(4N) / time(N).",
        "",
        "| model | tool | N | 2N | 4N | per doubling |",
        "| --- | --- | ---: | ---: | ---: | ---: |",
    ]
    for name, series in growth.items():
        bounds = sorted(series)
        for tool in series[bounds[0]]:
            cells = [f"{ms(series[k][tool])} ms (bound {k})" for k in bounds]
            lines.append(f"| {name} | {tool} | " + " | ".join(cells) +
                         f" | {factors[name][tool]:.1f}x |")

    lines += proof_lines(proofs, engines, startup)
    lines += ["", "## Where btor2-bmc's time goes", ""]
    lines += why_lines(out, models, engines, ratios, startup,
                       is_static(args.bmc))
    lines += growth_why_lines(growth, factors, engines)
    with open(args.report, "w") as f:
        f.write("\n".join(lines) + "\n")


def proof_text(answer):
    if answer.startswith("proved "):
        return "proved, " + answer[len("proved "):]
    if answer == "none":
        return "neither up to the bound"
    return answer


def proof_lines(proofs, engines, startup):
    """The proofs of btor2-bmc --prove beside ABC's pdr."""
    lines = ["", "## Proofs", ""]
    if not proofs:
        return lines + ["btor2-bmc has no `--prove`: no proofs timed."]
    lines += [
        "On the designs whose assertion holds: `btor2-bmc --prove "
        "--bound=N` (its portfolio: k-induction with K up to N beside IC3) "
        "on the BTOR2, and ABC's `pdr` "
        "(property-directed reachability, no bound) on the AIGER of the same "
        "design. btormc has no proof mode. The script checks that neither "
        "finds a counterexample. A ratio pdr / btor2-bmc above 1 means "
        "btor2-bmc is faster.",
        "",
        "| design | N | " + " | ".join(
            f"{e} | {e} (ms)" for e in engines) +
        " | abc-pdr | abc-pdr (ms) | " +
        " | ".join(f"pdr / {e}" for e in engines) + " |",
        "| --- | ---: |" + " --- | ---: |" * (len(engines) + 1) +
        " ---: |" * len(engines),
    ]
    for name, p in proofs.items():
        cells = [name, str(p["bound"])]
        for tool in engines + ["abc-pdr"]:
            cells += [proof_text(p["answers"][tool]), ms(p["times"][tool])]
        cells += [ratio_text(p["times"]["abc-pdr"][0] / p["times"][e][0],
                             capped(p["times"]["abc-pdr"]))
                  if p["answers"][e].startswith("proved") else "–"
                  for e in engines]
        lines.append("| " + " | ".join(cells) + " |")
    for e in engines:
        proved = [n for n, p in proofs.items()
                  if p["answers"][e].startswith("proved")]
        r = [proofs[n]["times"]["abc-pdr"][0] / proofs[n]["times"][e][0]
             for n in proved]
        text = f"{e} proves {len(proved)} of {len(proofs)}"
        if r:
            text += (f"; pdr / {e} on those: median {statistics.median(r):.2f}"
                     f", minimum {min(r):.2f}")
        lines += ["", text + "; how, on each: " + ", ".join(
            f"{n} {proofs[n]['answers'][e][len('proved '):]}"
            for n in proved) + ". ABC's start-up alone (`berkeley-abc -c "
            f"time`) takes {startup['berkeley-abc -c time'][0] * 1e3:.1f} "
            "ms of each pdr time."]
    return lines


def is_static(path):
    """Whether the executable at path loads no shared library."""
    return subprocess.run(["ldd", path], capture_output=True).returncode != 0


def why_lines(out, models, engines, ratios, startup, static):
    """The measured reasons for the slowest models and for start-up."""
    lines = []
    load = startup["btor2-bmc --version"][0] * 1e3
    floor = startup["true"][0] * 1e3
    btormc = startup["btormc"][0] * 1e3
    cxx = startup.get("empty C++ program")
    support = startup.get("empty C++ program with LLVM Support")
    for e in engines:
        tag = e.split(":", 1)[1] if ":" in e else e
        run = startup[e][0] * 1e3
        steps = [f"a process with the C library only (`/bin/true`) "
                 f"{floor:.1f} ms"]
        last = floor
        # A static btor2-bmc loads none of the shared libraries the empty
        # programs measure.
        for label, timing in (("the C++ library", cxx),
                              ("LLVM Support", support)):
            if timing and not static:
                steps.append(f"{label} {timing[0] * 1e3 - last:+.1f} ms")
                last = timing[0] * 1e3
        steps.append(f"btor2-bmc's own code and libraries up to `--version` "
                     f"{load - last:+.1f} ms")
        steps.append(f"reading the model, setting up the engine and searching "
                     f"{run - load:+.1f} ms")
        lines.append(
            f"- {e}, start-up: {run:.1f} ms against btormc's "
            f"{btormc:.1f} ms ({'both are' if static else 'btormc is'} "
            "linked statically). Measured "
            "step by step with empty programs: " + ", ".join(steps) + ".")
        excess = max(load - floor, 0.0)
        adjusted = [m["times"]["btormc"][0] /
                    max(m["times"][e][0] - excess / 1e3, 1e-6)
                    for m in models.values()]
        lines.append(
            f"- {e}, on the median: {excess:.1f} ms of each run is process "
            "start-up beyond a C-only process. With it taken off every "
            "btor2-bmc time, btormc / btor2-bmc would be "
            f"{statistics.median(adjusted):.2f} in the median (measured "
            f"{statistics.median(ratios[e].values()):.2f}); on "
            f"{sum(m['times']['btormc'][0] < 0.005 for m in models.values())}"
            f" of the {len(models)} models btormc takes under 5 ms.")
        slow = sorted(ratios[e], key=ratios[e].get)[:5]
        parts = []
        for name in slow:
            phases = phase_times(out, name, tag)
            total = models[name]["times"][e][0] * 1e3
            text = (f"{name} ({ratios[e][name]:.2f}: {total:.1f} ms against "
                    f"btormc's {models[name]['times']['btormc'][0] * 1e3:.1f}")
            if phases:
                parse, solve, check, _ = phases
                text += (f"; parse {parse:.1f}, search {solve:.1f}, "
                         f"self-check {check:.1f} ms")
            parts.append(text + ")")
        lines.append(
            f"- {e}, the five models furthest behind btormc, with the phases "
            "btor2-bmc reports with `--time` on its answering run (the rest "
            f"of its time is the process start-up of {load:.1f} ms): "
            + "; ".join(parts) + ".")
    return lines


def growth_why_lines(growth, factors, engines):
    """Each step's cost between 2N and 4N, where growth is steeper."""
    lines = []
    for e in engines:
        steeper = [n for n, f in factors.items() if f[e] > f["btormc"]]
        if not steeper:
            continue
        parts = []
        for name in steeper:
            series = growth[name]
            _, mid, top = sorted(series)
            per_step = {t: (series[top][t][0] - series[mid][t][0]) * 1e3 /
                        (top - mid) for t in (e, "btormc")}
            parts.append(
                f"{name} ({factors[name][e]:.1f}x against "
                f"{factors[name]['btormc']:.1f}x; each step from bound {mid} "
                f"to {top} adds {per_step[e]:.2f} ms against btormc's "
                f"{per_step['btormc']:.2f} ms)")
        lines.append(
            f"- {e}, growth steeper than btormc's on "
            + "; ".join(parts) + ". A step's cost is the solver's work on "
            "one more frame of the unrolling; the spread of the times above "
            "says how much of the difference is noise.")
    return lines


if __name__ == "__main__":
    main()
