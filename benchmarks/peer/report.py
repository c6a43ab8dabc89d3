#!/usr/bin/env python3
# ===- report.py - Write the btor2-bmc / yosys-smtbmc comparison ----------===#
#
# Reads what benchmarks/peer/run.sh left in its output folder (the depths
# file and one hyperfine JSON export per design) and writes the Markdown
# report with the machine and tool versions, and the raw times as one JSON.
#
#   report.py OUT_DIR REPORT.md RAW.json COMMAND
#
# ===----------------------------------------------------------------------===#

import json
import os
import platform
import subprocess
import sys


def command_output(*argv):
    try:
        text = subprocess.run(argv, capture_output=True, text=True).stdout
    except OSError:
        return "unknown"
    return text.strip().splitlines()[0] if text.strip() else "unknown"


def source_state():
    """The commit measured, and whether the work tree differed from it."""
    commit = command_output("git", "rev-parse", "--short", "HEAD")
    dirty = subprocess.run(["git", "status", "--porcelain", "--", "tools"],
                           capture_output=True, text=True).stdout.strip()
    return f"{commit}{' with local changes in tools/' if dirty else ''}"


def cpu_model():
    text = subprocess.run(["lscpu"], capture_output=True, text=True).stdout
    for line in text.splitlines():
        if line.startswith("Model name:"):
            return line.split(":", 1)[1].strip()
    return platform.processor() or "unknown"


def main():
    out, report, raw, command = sys.argv[1:5]
    rows = []
    results = {}
    with open(os.path.join(out, "depths")) as f:
        for line in f:
            name, bound, depth, bmc_depth, smtbmc_depth = line.split()
            with open(os.path.join(out, name + ".json")) as j:
                timing = {r["command"]: r for r in json.load(j)["results"]}
            results[name] = timing
            bmc, smtbmc = timing["btor2-bmc"], timing["yosys-smtbmc"]
            rows.append((name, bound, depth, bmc_depth, smtbmc_depth, bmc,
                         smtbmc))

    lines = [
        "# btor2-bmc beside yosys-smtbmc",
        "",
        "Each design in `benchmarks/peer/` has an assertion that first fails "
        "at a known step. Yosys turns it into BTOR2 for btor2-bmc and into "
        "SMT-LIB 2 for yosys-smtbmc (both on Z3); each tool searches the "
        "same runs (btor2-bmc `--bound=N` checks steps 0..N, yosys-smtbmc "
        "`-t N+1` as many steps) and stops at the first failing step. The "
        "script checks that both report the known step and that the "
        "btor2-bmc witness passes `test/tools/check-witness.py` on the "
        "Yosys-made model. Times are wall-clock, whole process, measured by "
        "hyperfine (1 warm-up run, then the runs counted below).",
        "",
        f"Reproduce: `{command}`",
        "",
        f"- Machine: {cpu_model()}, {os.cpu_count()} logical CPUs, "
        f"Linux {platform.release()}; load average "
        f"{' '.join(f'{x:.1f}' for x in os.getloadavg())} when the report "
        "was written (the machine is shared, so other work adds noise)",
        f"- btor2-bmc built from commit {source_state()}",
        f"- {command_output('yosys', '-V')}",
        f"- {command_output('z3', '--version')}",
        f"- {command_output('hyperfine', '--version')}",
        "",
        "| design | bound | known step | btor2-bmc step | yosys-smtbmc step "
        "| btor2-bmc (ms) | yosys-smtbmc (ms) | yosys-smtbmc / btor2-bmc |",
        "| --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: |",
    ]
    for name, bound, depth, bd, sd, bmc, smtbmc in rows:
        ratio = smtbmc["mean"] / bmc["mean"]
        lines.append(
            f"| {name} | {bound} | {depth} | {bd} | {sd} "
            f"| {bmc['mean'] * 1e3:.1f} ± {bmc['stddev'] * 1e3:.1f} "
            f"| {smtbmc['mean'] * 1e3:.1f} ± {smtbmc['stddev'] * 1e3:.1f} "
            f"| {ratio:.2f}x |")
    runs = {len(r["times"]) for t in results.values() for r in t.values()}
    same = all(bd == sd == depth for _, _, depth, bd, sd, _, _ in rows)
    ratios = {name: smtbmc["mean"] / bmc["mean"]
              for name, _, _, _, _, bmc, smtbmc in rows}
    met = [n for n, r in ratios.items() if r >= 2]
    missed = [n for n, r in ratios.items() if r < 2]
    lines += [
        "",
        f"Mean ± standard deviation over {', '.join(map(str, sorted(runs)))} "
        "runs each. A ratio above 1 means btor2-bmc is faster.",
        "",
        "Same failing step on every design: "
        f"{'yes' if same else 'no'}. At least 2x faster than yosys-smtbmc "
        f"on: {', '.join(met) or 'none'}; not on: "
        f"{', '.join(missed) or 'none'}.",
        "",
    ]
    with open(report, "w") as f:
        f.write("\n".join(lines))
    with open(raw, "w") as f:
        json.dump(results, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
