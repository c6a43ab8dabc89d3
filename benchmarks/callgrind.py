#!/usr/bin/python3
"""Counts instructions per operation with callgrind: per value line for the
class, its floor and the baselines at each width, printing into
raw_null_ostream, and per call or new step for the store operations.

Usage: callgrind.py BENCHMARK_BINARY OUT_FILE [OUT_JSON]

OUT_JSON, when given, receives every count by benchmark name, for report.py
to set beside the wall times.

Instruction counts do not depend on the machine's load, unlike wall time, so
the runs go in parallel. Only the measured part of each benchmark is
collected (its timeIterations or runMeasured function), so setup, checks and
the clock are left out; the count is divided by the iterations and by the
benchmark's own "ops" counter, its operations per iteration.
"""

import concurrent.futures
import json
import os
import subprocess
import sys
import tempfile

WIDTHS = [1, 16, 64, 128, 200]
PRINTERS = ["class", "floor", "ostringstream", "snprintf", "fmt", "hand"]
STORE = [
    "store/record/class",
    "store/lookup/class",
    "store/record/step-by-step/1000",
    "store/record/step-by-step/100000",
    *(
        f"store/ensureStep/{kind}/{steps}"
        for kind in ["one-call", "step-by-step"]
        for steps in [1000, 10000, 100000, 1000000]
    ),
    "store/ensureStep/no-signals/1000000",
    *(f"store/addSignal/{steps}" for steps in [0, 1000, 10000, 100000]),
]


def instructions_per_op(binary, name):
    """Instructions per operation of the benchmark called NAME."""
    with tempfile.TemporaryDirectory() as scratch:
        out_file = os.path.join(scratch, "callgrind.out")
        result = subprocess.run(
            [
                "valgrind",
                "--tool=callgrind",
                f"--callgrind-out-file={out_file}",
                "--toggle-collect=*timeIterations*",
                "--toggle-collect=*runMeasured*",
                binary,
                # One iteration, run once: a longer minimum would rerun the
                # benchmark and collect every run but report the last.
                f"--benchmark_filter=^{name}(/manual_time)?$",
                "--benchmark_min_time=0",
                "--benchmark_format=json",
            ],
            check=True,
            capture_output=True,
            text=True,
        )
        run = json.loads(result.stdout)["benchmarks"][0]
        if "error_message" in run:
            sys.exit(f"{name}: {run['error_message']}")
        with open(out_file) as f:
            for line in f:
                if line.startswith("summary:") or line.startswith("totals:"):
                    total = int(line.split()[1])
                    break
            else:
                sys.exit(f"no instruction total for {name}")
    return total / (run["iterations"] * run["ops"])


def count_all(binary, names, jobs=6):
    """Instructions per operation of each benchmark in NAMES, by name."""
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        counts = pool.map(lambda n: instructions_per_op(binary, n), names)
        return dict(zip(names, counts))


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    binary, out_path = sys.argv[1], sys.argv[2]
    printing = [f"print/{p}/null/{w}" for w in WIDTHS for p in PRINTERS]
    # The class and its floor on the buffered streams too, for the report.
    printing += [
        f"print/{p}/{s}/{w}"
        for w in WIDTHS
        for s in ["svector", "fd"]
        for p in ["class", "floor"]
    ]
    ir = count_all(binary, printing + STORE)
    if len(sys.argv) == 4:
        with open(sys.argv[3], "w") as f:
            json.dump(ir, f, indent=1, sort_keys=True)

    rows = [
        "| width | " + " | ".join(PRINTERS) + " | class/floor | class/hand |",
        "|---:|" + "---:|" * (len(PRINTERS) + 2),
    ]
    for w in WIDTHS:
        per = [ir[f"print/{p}/null/{w}"] for p in PRINTERS]
        rows.append(
            f"| {w} | "
            + " | ".join(f"{x:.1f}" for x in per)
            + f" | {per[0] / per[1]:.4f} | {per[0] / per[-1]:.2f} |"
        )
    store = ["| benchmark | Ir per operation |", "|---|---:|"]
    for name in STORE:
        store.append(f"| {name} | {ir[name]:.1f} |")
    text = (
        "# Instructions per operation\n\n"
        "valgrind --tool=callgrind on the measured region of each benchmark "
        "(one iteration), from `benchmarks/callgrind.py`. Instruction counts "
        "do not depend on the machine's load or clock; they are the "
        "machine-independent figure beside the wall times of "
        "[benchmarks.md](benchmarks.md).\n\n"
        "## Printing, instructions per value line\n\n"
        "2000 steps x 32 signals into raw_null_ostream. A division counts "
        "as one instruction like a shift, so these counts understate what "
        "the class's per-digit divisions cost in time against the "
        "baselines' shifts; they do show that the class adds to its floor "
        "only the few instructions of its table read and slot test.\n\n"
        + "\n".join(rows)
        + "\n\n## The store\n\n"
        "Operations are the benchmark's own: one record or lookup, one new "
        "step of an ensureStep growth, one addSignal call on a trace of "
        "32 signals and N steps.\n\n"
        + "\n".join(store)
        + "\n"
    )
    with open(out_path, "w") as f:
        f.write(text)
    print(text, end="")


if __name__ == "__main__":
    main()
