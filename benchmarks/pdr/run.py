#!/usr/bin/env python3
# ===- run.py - btor2-bmc --prove beside ABC's pdr on the same bits -------===#
#
# For every model of a set, writes the checker's own AIGER file of it
# (`btor2-bmc --aiger`; a Verilog design goes through the checker's Verilog
# front end, and the BTOR2 model yosys writes for it is kept), runs ABC's
# `pdr` on that file and `btor2-bmc --prove` on the BTOR2 model, each under
# a time and a memory limit, one after the other, and reports per model
# pdr's answer, wall time and frames, ours, the engine that gave it, and
# the ratio of pdr's wall time to ours. ABC reads the file with the flow
# that turns free latches into inputs before it folds the constraints.
#
#   run.py [--tool=FILE] [--abc=PROGRAM] [--limit=S] [--memory=MB]
#          [--quick=S] [--bound=N] [--jobs=J] [--check] [--out=DIR]
#          [--sets=prove,peer,pdr] [--competition=DIR] [MODEL...]
#
# Sets: benchmarks/prove, benchmarks/peer and benchmarks/pdr/designs (the
# .v, .sv, .btor2 and .btor files in each folder and the folders below it,
# as they are when it runs), the competition models of --competition=DIR,
# and the MODELs named. A model whose comment says "Expected answer:
# proved" or "Expected answer: a counterexample at step D" is checked
# against it, a competition model against what its folder's README.md says
# was found; every model, against the other tool. A wrong answer, or an answer of ours that --check refuses,
# makes the exit status 1. --check runs each counterexample of ours
# through test/tools/check-witness.py and each IC3 proof through
# test/tools/check-certificate.py (with the first Python that has Z3's
# bindings); a k-induction proof, which has no certificate, is decided
# again by the checker alone with --check.
#
# Each set ends with its summary: the models pdr proves within --quick
# seconds that we do not prove, the median and worst ratio of pdr's time
# to ours where both answer, and the models pdr answers within the limit
# and we do not. Not part of the test suite: it is a measurement.
#
# ===----------------------------------------------------------------------===#

import argparse
import collections
import concurrent.futures
import glob
import os
import re
import shutil
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(HERE))
import common  # noqa: E402
from common import Answer  # noqa: E402

SETS = {
    "prove": os.path.join(ROOT, "benchmarks", "prove"),
    "peer": os.path.join(ROOT, "benchmarks", "peer"),
    "pdr": os.path.join(HERE, "designs"),
}
SUFFIXES = (".v", ".sv", ".btor2", ".btor")
KEEP_YOSYS = os.path.join(ROOT, "test", "tools", "keep-yosys")
TOOLS = os.path.join(ROOT, "test", "tools")

Model = collections.namedtuple("Model", "set name path known")
Result = collections.namedtuple(
    "Result", "model aiger_note pdr pdr_wall pdr_frames ours ours_wall "
    "engine reason check wrong")


def is_verilog(path):
    return path.endswith((".v", ".sv"))


def folder_models(set_name, folder, known=None):
    """The models of folder and of the folders below it, sorted, each named
    by its path there and with the answer it is known to have: its own
    comment's, else known's by file name."""
    paths = sorted(p for p in glob.glob(os.path.join(folder, "**", "*"),
                                        recursive=True)
                   if p.endswith(SUFFIXES) and os.path.isfile(p))
    return [model_of(set_name, p, known, folder) for p in paths]


def model_of(set_name, path, known=None, folder=None):
    with open(path, errors="replace") as f:
        said = common.expected_answer(f.read())
    if said is None and known:
        said = known.get(os.path.basename(path))
    name = os.path.relpath(path, folder) if folder else \
        os.path.basename(path)
    return Model(set_name, os.path.splitext(name)[0], path, said)


def readme_known(folder):
    """What the folder's README.md says of each model, by file name: a
    table row whose first cell names the file and whose cells say
    "counterexample ends at step D", "proved", "unsafe", "sat:" or
    "proved:"; the step is kept from whichever row gives one."""
    path = os.path.join(folder, "README.md")
    if not os.path.isfile(path):
        return {}
    known = {}
    with open(path) as f:
        for line in f:
            cells = [c.strip().strip("`") for c in line.strip().split("|")]
            if len(cells) < 4 or not cells[1].endswith(SUFFIXES):
                continue
            answer = row_answer(" | ".join(cells[2:]))
            old = known.get(cells[1])
            if answer and (old is None or old.step is None):
                known[cells[1]] = answer
    return known


def row_answer(text):
    step = re.search(r"counterexample ends at step (\d+)", text)
    if step:
        return Answer("counterexample", int(step.group(1)))
    if re.search(r"(^| )(unsafe|sat:)", text):
        return Answer("counterexample")
    if re.search(r"(^| )proved", text):
        return Answer("proved")
    return None


def limited(args, command, timeout=None, env=None):
    """Runs command under the time and memory limits."""
    if env:
        command = ["env"] + [f"{k}={v}" for k, v in env.items()] + command
    return common.run(command, timeout or args.limit + 10,
                      limit_mb=args.memory)


def prepare(args, model, folder):
    """Writes NAME.aig (and for a Verilog design NAME.btor2) in folder;
    returns the BTOR2 model, the AIGER file or None, and why there is
    none."""
    base = os.path.join(folder, os.path.basename(model.name))
    aig = base + ".aig"
    btor2 = model.path
    env = None
    if is_verilog(model.path):
        btor2 = base + ".btor2"
        env = {"PATH": KEEP_YOSYS + os.pathsep + os.environ["PATH"],
               "KEEP_BTOR2": btor2}
    for stale in (aig, base + ".btor2") if env else (aig,):
        if os.path.exists(stale):
            os.remove(stale)
    run = limited(args, [args.tool, "--bound=0", f"--aiger={aig}",
                         model.path], env=env)
    note = None
    if run.status is None:
        note = "no AIGER file in the time limit"
    elif not os.path.isfile(aig):
        lines = [ln for ln in run.stderr.splitlines() if "error:" in ln]
        note = lines[0].split("error: ", 1)[-1] if lines else \
            f"no AIGER file (exit {run.status})"
    if not os.path.isfile(btor2):
        btor2 = None
    return btor2, (aig if note is None else None), note


def run_pdr(args, aig):
    """pdr's answer, wall seconds (None past the limit) and frames."""
    script = (f"read_aiger {aig}; logic; undc; strash; fold; zero; "
              f"pdr -T {args.limit}; print_status")
    run = limited(args, [args.abc, "-c", script])
    if run.status is None:
        return Answer("undecided"), None, None
    answer = common.abc_answer(run.stdout)
    wall = run.wall if answer.kind in ("proved", "counterexample") and \
        run.wall <= args.limit else None
    return answer, wall, common.pdr_frames(run.stdout)


def run_ours(args, btor2, base):
    """Our answer, wall seconds (None without an answer), its engine and,
    without an answer, why."""
    command = [args.tool, "--prove", f"--time-limit={args.limit}", "-v"]
    if args.bound is not None:
        command.append(f"--bound={args.bound}")
    if args.check:
        for path in (base + ".wit", base + ".cert"):
            if os.path.exists(path):
                os.remove(path)
        command += [f"--witness={base}.wit", f"--certificate={base}.cert"]
    run = limited(args, command + [btor2])
    if run.status is None:
        return Answer("undecided"), None, None, "killed past the limit"
    answer = common.bmc_answer(run.status, run.stdout)
    reason = None
    if run.status == 3:
        answer = Answer("undecided")
        errors = [ln for ln in run.stderr.splitlines()
                  if ln.startswith("btor2-bmc: error: ")]
        reason = errors[-1][len("btor2-bmc: error: "):] if errors else None
    elif answer.kind == "error":
        reason = f"exit {run.status}"
    answered = answer.kind in ("proved", "counterexample")
    return (answer, run.wall if answered else None,
            common.bmc_engine(answer, run.stderr), reason)


def z3_python():
    for candidate in (sys.executable, "/usr/bin/python3"):
        if os.path.isfile(candidate) and subprocess.call(
                [candidate, "-c", "import z3"], stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL) == 0:
            return candidate
    return None


def check_ours(args, btor2, base, answer):
    """What the checkers say of our answer: "accepted", "refused: ..."
    (a wrong answer), "unchecked: ..." (no verdict), or "" when there is
    nothing to check."""
    if answer.kind == "proved" and not os.path.isfile(base + ".cert"):
        return recheck(args, btor2)
    if answer.kind == "counterexample":
        python, checker, output = sys.executable, "check-witness.py", ".wit"
        good, bad = "witness accepted", "check-witness: rejected: "
    elif answer.kind == "proved":
        python, checker, output = args.z3_python, "check-certificate.py", \
            ".cert"
        good, bad = "certificate holds", "certificate refused: "
        if not python:
            return "unchecked: no Python with Z3's bindings"
    else:
        return ""
    run = limited(args, [python, os.path.join(TOOLS, checker), btor2,
                         base + output],
                  timeout=max(args.limit, 120) + 10)
    text = run.stdout + run.stderr
    if run.status == 0 and good in run.stdout:
        return "accepted"
    if run.status == 1 and bad in text:
        return "refused: " + text.split(bad, 1)[1].splitlines()[0]
    lines = text.strip().splitlines()
    return "unchecked: " + (lines[-1] if lines else
                            f"{checker} exit {run.status}")


def recheck(args, btor2):
    """A proof without a certificate (k-induction, or no run reaching a
    step), decided again by the checker with --check, which has Z3
    decide its base case and inductive step."""
    run = limited(args, [args.tool, "--prove", "--check",
                         f"--time-limit={2 * args.limit}", btor2],
                  timeout=2 * args.limit + 10)
    if run.status == 4:
        return "accepted (again with --check)"
    errors = [ln for ln in run.stderr.splitlines() if "error:" in ln]
    error = errors[-1].split("error: ", 1)[1] if errors else ""
    if run.status == 3 and "self-check" in error and \
            "undecided" not in error:
        return f"refused: again with --check: {error}"
    if run.status in (None, 3):
        return "unchecked: no answer again with --check in " \
            f"{2 * args.limit} s" + (f" ({error})" if error else "")
    return f"refused: again with --check, exit {run.status}" + \
        (f" ({error})" if error else "")


def measure(args, model):
    base = os.path.join(args.out, model.set, model.name)
    folder = os.path.dirname(base)
    os.makedirs(folder, exist_ok=True)
    btor2, aig, note = prepare(args, model, folder)
    if aig:
        pdr, pdr_wall, frames = run_pdr(args, aig)
    else:
        pdr, pdr_wall, frames = Answer("error"), None, None
    if btor2:
        ours, wall, engine, reason = run_ours(args, btor2, base)
    else:
        ours, wall, engine, reason = Answer("error"), None, None, note
    check = check_ours(args, btor2, base, ours) if args.check else ""
    wrong = wrong_answers(model, pdr, ours, args.bound)
    if check.startswith("refused"):
        wrong.append("check refused ours")
    return Result(model, note, pdr, pdr_wall, frames, ours, wall, engine,
                  reason, check, wrong)


def wrong_answers(model, pdr, ours, bound):
    """Who answered wrong: against the known answer (pdr's counterexamples
    by kind only, not being shortest), or against each other."""
    wrong = []
    if common.contradicts(model.known, ours, bound):
        wrong.append("ours")
    pdr_kind = Answer(pdr.kind) if pdr.kind == "counterexample" else pdr
    if common.contradicts(model.known, pdr_kind):
        wrong.append("pdr")
    if not wrong and {pdr.kind, ours.kind} == {"proved", "counterexample"}:
        wrong.append("pdr and ours disagree")
    return wrong


def answer_cell(answer, bound=None):
    if answer.kind == "counterexample":
        return "cex" if answer.step is None else f"cex@{answer.step}"
    if answer.kind == "none":
        return f"none to {bound}"
    return answer.kind


def seconds(wall):
    return "-" if wall is None else f"{wall:.3f}"


def ratio(result):
    if result.pdr_wall is None or result.ours_wall is None:
        return None
    return result.pdr_wall / max(result.ours_wall, 1e-3)


def row(args, result):
    engine = result.engine or result.reason or result.aiger_note or ""
    if result.ours.kind == "proved":
        k, clauses, frame = common.proof_parts(result.ours.proof or "")
        if k is not None:
            engine += f", k={k}"
        elif frame is not None:
            engine += f", frame {frame}, {clauses} clause" + \
                ("" if clauses == 1 else "s")
    pdr = answer_cell(result.pdr) if result.aiger_note is None else \
        "no AIGER"
    r = ratio(result)
    cells = [result.model.name,
             answer_cell(result.model.known) if result.model.known else "",
             pdr, seconds(result.pdr_wall),
             "" if result.pdr_frames is None else str(result.pdr_frames),
             answer_cell(result.ours, args.bound), seconds(result.ours_wall),
             engine.replace("|", "/"), "-" if r is None else f"{r:.2f}"]
    if args.check:
        cells.append(result.check)
    cells.append("WRONG: " + ", ".join(result.wrong) if result.wrong else "")
    return "| " + " | ".join(cells) + " |"


def summary(args, results):
    """The summary lines of a set."""
    def names(rs):
        return ", ".join(r.model.name for r in rs) or "none"

    answered = ("proved", "counterexample")
    quick = [r for r in results if r.pdr.kind == "proved" and
             r.pdr_wall is not None and r.pdr_wall <= args.quick and
             r.ours.kind != "proved"]
    both = [r for r in results if ratio(r) is not None]
    missed = [r for r in results if r.pdr_wall is not None and
              r.ours.kind not in answered]
    ours = sum(r.ours.kind in answered for r in results)
    pdr = sum(r.pdr_wall is not None for r in results)
    wrong = [r for r in results if r.wrong]
    lines = [f"- answered within {args.limit} s: pdr {pdr}, --prove {ours} "
             f"of {len(results)}; wrong: {len(wrong)} ({names(wrong)})",
             f"- pdr proves within {args.quick:g} s, --prove does not: "
             f"{len(quick)} ({names(quick)})"]
    if both:
        ratios = sorted((ratio(r), r.model.name) for r in both)
        lines.append(
            f"- pdr time / --prove time where both answer ({len(both)}): "
            f"median {statistics.median(x for x, _ in ratios):.2f}, worst "
            f"{ratios[0][0]:.2f} ({ratios[0][1]})")
    else:
        lines.append("- pdr time / --prove time: no model both answer")
    lines.append(f"- pdr answers within {args.limit} s, --prove does not: "
                 f"{len(missed)} ({names(missed)})")
    return lines


def report(args, title, results):
    head = ["model", "expected", "pdr", "pdr s", "pdr frames", "--prove",
            "--prove s", "engine", "pdr/ours"]
    if args.check:
        head.append("check")
    head.append("wrong")
    print(f"\n### {title}\n")
    print("| " + " | ".join(head) + " |")
    print("|" + "---|" * len(head))
    for result in results:
        print(row(args, result))
    print()
    for line in summary(args, results):
        print(line)
    sys.stdout.flush()


def model_sets(args):
    sets = []
    for name in filter(None, args.sets.split(",")):
        if name not in SETS:
            sys.exit(f"run.py: unknown set '{name}' (prove, peer, pdr)")
        title = os.path.relpath(SETS[name], ROOT)
        sets.append((f"`{title}`", folder_models(name, SETS[name])))
    if args.competition:
        sets.append(("the competition models",
                     folder_models("competition", args.competition,
                                   readme_known(args.competition))))
    if args.models:
        sets.append(("models named",
                     [model_of("named", p) for p in args.models]))
    return sets


def main():
    parser = argparse.ArgumentParser(
        description="btor2-bmc --prove beside ABC's pdr on the checker's "
        "own AIGER files")
    parser.add_argument("--tool",
                        default=os.path.join(ROOT, "build/bin/btor2-bmc"))
    parser.add_argument("--abc", default="berkeley-abc")
    parser.add_argument("--limit", type=int, default=60,
                        help="seconds per run (default 60)")
    parser.add_argument("--memory", type=int, default=4000,
                        help="address space of each run in MB (default 4000)")
    parser.add_argument("--quick", type=float, default=10,
                        help="seconds within which pdr's proofs must be ours "
                        "too (default 10)")
    parser.add_argument("--bound", type=int,
                        help="--bound of --prove (default none)")
    parser.add_argument("--jobs", type=int, default=1,
                        help="models measured at once (default 1)")
    parser.add_argument("--check", action="store_true",
                        help="check our witnesses and certificates")
    parser.add_argument("--out", default=os.path.join(ROOT, "build/pdr"))
    parser.add_argument("--sets", default="prove,peer,pdr")
    parser.add_argument("--competition", metavar="DIR")
    parser.add_argument("models", nargs="*")
    args = parser.parse_args()
    if not shutil.which(args.abc):
        sys.exit(f"run.py: no ABC ('{args.abc}'; --abc names it)")
    if not os.access(args.tool, os.X_OK):
        sys.exit(f"run.py: no btor2-bmc at '{args.tool}' (--tool names it)")
    args.z3_python = z3_python() if args.check else None
    args.models = [os.path.abspath(p) for p in args.models]
    args.out = os.path.abspath(args.out)
    bound = "unbounded" if args.bound is None else f"bound {args.bound}"
    print(f"each run {args.limit} s and {args.memory} MB at most, "
          f"{args.jobs} model(s) at a time; --prove {bound}; wall seconds "
          "of the whole process")
    everything = []
    failed = False
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        sets = model_sets(args)
        for title, models in sets:
            results = list(pool.map(lambda m: progress(args, m), models))
            report(args, title, results)
            everything += results
            failed |= any(r.wrong for r in results)
    if len(sets) > 1:
        print("\n### All models\n")
        for line in summary(args, everything):
            print(line)
    return 1 if failed else 0


def progress(args, model):
    result = measure(args, model)
    print(f"{model.set}/{model.name}: pdr {answer_cell(result.pdr)} "
          f"{seconds(result.pdr_wall)}, ours "
          f"{answer_cell(result.ours, args.bound)} "
          f"{seconds(result.ours_wall)}"
          + (" WRONG" if result.wrong else ""), file=sys.stderr, flush=True)
    return result


if __name__ == "__main__":
    sys.exit(main())
