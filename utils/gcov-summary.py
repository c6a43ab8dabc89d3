#!/usr/bin/env python3
# Sums gcov's line and branch coverage of the sources under the given
# folders of the repository: runs gcov on every .gcda file below the build
# folder, keeps the first report of each source (a header compiled into
# several objects is counted once, from the object that covers it best)
# and prints one line per source and the total.
#
# Usage: utils/gcov-summary.py BUILD_DIR SOURCE_FOLDER...
#   e.g. utils/gcov-summary.py build-coverage lib/Btor2 lib/MC
import os
import re
import subprocess
import sys

REPORT = re.compile(r"File '([^']+)'\nLines executed:([\d.]+)% of (\d+)\n"
                    r"(?:Branches executed:[\d.]+% of \d+\n"
                    r"Taken at least once:([\d.]+)% of (\d+)\n)?")


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__ or "usage: gcov-summary.py BUILD_DIR FOLDER...")
    build = os.path.abspath(sys.argv[1])
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    folders = [os.path.join(root, f.rstrip("/")) + os.sep for f in sys.argv[2:]]
    best = {}
    for dirpath, _, files in os.walk(build):
        gcdas = [f for f in files if f.endswith(".gcda")]
        if not gcdas:
            continue
        out = subprocess.run(["gcov", "-b", "-n", *gcdas], cwd=dirpath,
                             capture_output=True, text=True).stdout
        for m in REPORT.finditer(out):
            path = os.path.realpath(os.path.join(dirpath, m.group(1)))
            if not any(path.startswith(f) for f in folders):
                continue
            lines = int(m.group(3))
            covered = round(float(m.group(2)) * lines / 100)
            branches = int(m.group(5) or 0)
            taken = round(float(m.group(4) or 0) * branches / 100)
            if path not in best or covered > best[path][0]:
                best[path] = (covered, lines, taken, branches)
    if not best:
        sys.exit("gcov-summary: no coverage data for those folders")
    total = [0, 0, 0, 0]
    for path in sorted(best):
        covered, lines, taken, branches = best[path]
        total = [a + b for a, b in zip(total, best[path])]
        print(f"{os.path.relpath(path, root):40} lines {covered:5}/{lines:<5} "
              f"{100 * covered / max(lines, 1):5.1f}%  branches "
              f"{100 * taken / max(branches, 1):5.1f}%")
    print(f"{'total':40} lines {total[0]:5}/{total[1]:<5} "
          f"{100 * total[0] / max(total[1], 1):5.1f}%  branches "
          f"{100 * total[2] / max(total[3], 1):5.1f}%")


if __name__ == "__main__":
    main()
