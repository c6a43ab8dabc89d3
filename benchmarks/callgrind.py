#!/usr/bin/python3
"""Counts instructions per value line with callgrind, for the class and the
floor at each width, printing into raw_null_ostream.

Usage: callgrind.py BENCHMARK_BINARY OUT_FILE

Instruction counts do not depend on the machine's load, unlike wall time.
Only the timed loop of each benchmark is collected (its timeIterations
function), so setup and checks are left out.
"""

import json
import os
import subprocess
import sys
import tempfile

WIDTHS = [1, 16, 64, 128, 200]
LINES_PER_PASS = 2000 * 32


def instructions_per_line(binary, name, scratch):
    out_file = os.path.join(scratch, "callgrind.out")
    result = subprocess.run(
        [
            "valgrind",
            "--tool=callgrind",
            f"--callgrind-out-file={out_file}",
            "--toggle-collect=*timeIterations*",
            binary,
            f"--benchmark_filter=^{name}$",
            "--benchmark_min_time=0.0001",
            "--benchmark_format=json",
        ],
        check=True,
        capture_output=True,
        text=True,
    )
    iterations = json.loads(result.stdout)["benchmarks"][0]["iterations"]
    with open(out_file) as f:
        for line in f:
            if line.startswith("summary:") or line.startswith("totals:"):
                total = int(line.split()[1])
                break
        else:
            sys.exit(f"no instruction total in {out_file}")
    return total / (iterations * LINES_PER_PASS)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    binary, out_path = sys.argv[1], sys.argv[2]
    rows = ["| width | class Ir/line | floor Ir/line | class/floor |", "|---:|---:|---:|---:|"]
    with tempfile.TemporaryDirectory() as scratch:
        for width in WIDTHS:
            c = instructions_per_line(binary, f"print/class/null/{width}", scratch)
            f = instructions_per_line(binary, f"print/floor/null/{width}", scratch)
            rows.append(f"| {width} | {c:.1f} | {f:.1f} | {c / f:.4f} |")
    text = (
        "# Instructions per value line\n\n"
        "valgrind --tool=callgrind, printing 2000 steps x 32 signals into "
        "raw_null_ostream; from `benchmarks/callgrind.py`.\n\n"
        + "\n".join(rows)
        + "\n"
    )
    with open(out_path, "w") as f:
        f.write(text)
    print(text, end="")


if __name__ == "__main__":
    main()
