#!/usr/bin/env python3
# Checks that the unit tests catch the faults they are meant to: each mutant
# below is one small edit of lib/BMCTrace.cpp, applied in a scratch worktree
# of HEAD (never in this work tree), built, and run through CTest, which must
# then fail. Prints the tests that fail per mutant; exits 1 if one survives.
# With --subject=bitblaster the mutants are those of bitblaster_mutants.py,
# edits of the bit-blaster, its graphs and their clauses, and CTest runs
# their tests; with --subject=checker those of checker_mutants.py, edits of the
# replay, the engines, the reader, the evaluator, the outputs and the
# printers, and CTest runs the whole suite.
#
# Usage: utils/mutants.py [-j JOBS] [--subject=runtime|bitblaster|checker]
#                             [MUTANT...]   (default: all of them)
import argparse
import os
import runpy
import subprocess
import sys
import tempfile

SOURCE = "lib/BMCTrace.cpp"

# name: (what the fault is, text replaced, replacement)
MUTANTS = {
    "printer-no-empty-check": (
        "the printer takes an empty decode for a value",
        "if (!Value || Value->getBitWidth() != S.width)",
        "if (Value->getBitWidth() != S.width)"),
    "lookup-no-signal-test": (
        "lookup reads past the end of a row",
        "if (Step >= steps.size() || SignalIndex >= signals.size())",
        "if (Step >= steps.size())"),
    "refusal-holds-a-row": (
        "a refused ensureStep holds a row as the exception passes",
        "    steps.insert(steps.end(), Missing, Row());",
        "    Row Prototype(signals.size());\n"
        "    steps.insert(steps.end(), Missing, Prototype);"),
    "add-signal-appends-first": (
        "addSignal appends before it has reserved every row",
        "  for (Row &R : steps)\n    reserveFor(R, NewCount);\n"
        "  reserveFor(signals, NewCount);",
        "  signals.reserve(NewCount);"),
    "rows-appended-one-by-one": (
        "ensureStep appends rows as it builds them (whole empty rows stay)",
        "  std::vector<Row> NewRows;\n  NewRows.reserve(Missing);\n"
        "  for (uint64_t K = 0; K != Missing; ++K)\n"
        "    NewRows.emplace_back(NumSlots);\n"
        "  steps.insert(steps.end(), std::make_move_iterator(NewRows.begin()),\n"
        "               std::make_move_iterator(NewRows.end()));",
        "  for (uint64_t K = 0; K != Missing; ++K)\n"
        "    steps.emplace_back(NumSlots);"),
    "row-before-table": (
        "a row is built before the table is reserved, and lost if that fails",
        "  reserveFor(steps, NewSize);\n  size_t NumSlots = signals.size();",
        "  Row Early(signals.size());\n  reserveFor(steps, NewSize);\n"
        "  size_t NumSlots = signals.size();"),
    "exact-reserve": (
        "growth reserves exactly one more (quadratic one-by-one growth)",
        "  V.reserve(std::max(N, Doubled));",
        "  (void)Doubled;\n  V.reserve(N);"),
}


def run(args, cwd, check=True):
    return subprocess.run(args, cwd=cwd, check=check, text=True,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT)


# What each subject builds and tests: the configure preset of
# CMakePresets.json and CTest's filter.
SUBJECTS = {
    "runtime": ("runtime", []),
    "bitblaster": ("checker", ["-R", "BitBlasterTest|AigTest|CnfEncoderTest|"
                                     "WordsTest|SatBackendTest"]),
    "checker": ("checker", []),
}


def subject_mutants(subject):
    """Returns {name: (file, what, text replaced, replacement)}."""
    if subject == "runtime":
        return {name: (SOURCE,) + m for name, m in MUTANTS.items()}
    sys.dont_write_bytecode = True
    here = os.path.dirname(os.path.abspath(__file__))
    lists = runpy.run_path(os.path.join(here, f"{subject}_mutants.py"))
    return {name: (path,) + m for path, ms in lists["MUTANTS"].items()
            for name, m in ms.items()}


def build_and_test(tree, build, jobs, filters):
    """Returns None when the build fails, else the names of failed tests."""
    if run(["cmake", "--build", build, f"-j{jobs}"], tree, False).returncode:
        return None
    out = run(["ctest", "--test-dir", build, f"-j{jobs}"] + filters, tree,
              False).stdout
    return [line.split(" - ", 1)[1].split(" (")[0].strip()
            for line in out.splitlines() if " - " in line and "(" in line
            and line.strip()[0].isdigit()]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("-j", "--jobs", type=int, default=8)
    parser.add_argument("--subject", choices=list(SUBJECTS),
                        default="runtime")
    parser.add_argument("mutants", nargs="*")
    opts = parser.parse_args()
    mutants = subject_mutants(opts.subject)
    preset, filters = SUBJECTS[opts.subject]
    repo = run(["git", "rev-parse", "--show-toplevel"],
               os.path.dirname(os.path.abspath(__file__))).stdout.strip()
    with tempfile.TemporaryDirectory(prefix="norvex-mutants-") as scratch:
        tree = os.path.join(scratch, "tree")
        build = os.path.join(scratch, "build")
        run(["git", "worktree", "add", "--detach", tree, "HEAD"], repo)
        try:
            run(["cmake", "--preset", preset, "-B", build], tree)
            failed = build_and_test(tree, build, opts.jobs, filters)
            if failed is None or failed:
                print(f"the unmutated tree does not pass: {failed}")
                return 1
            survivors = 0
            for name in opts.mutants or list(mutants):
                source, what, old, new = mutants[name]
                path = os.path.join(tree, source)
                with open(path) as f:
                    original = f.read()
                if original.count(old) != 1:
                    print(f"{name}: its text is not in {source} once")
                    survivors += 1
                    continue
                with open(path, "w") as f:
                    f.write(original.replace(old, new))
                failed = build_and_test(tree, build, opts.jobs, filters)
                with open(path, "w") as f:
                    f.write(original)
                if failed is None:
                    print(f"{name} ({what}): does not build")
                    survivors += 1
                elif not failed:
                    print(f"{name} ({what}): SURVIVES")
                    survivors += 1
                else:
                    print(f"{name} ({what}): caught by {', '.join(failed)}")
            return 1 if survivors else 0
        finally:
            run(["git", "worktree", "remove", "--force", tree], repo, False)


if __name__ == "__main__":
    sys.exit(main())
