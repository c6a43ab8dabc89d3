# ===- common.py - What the benchmark scripts share -----------------------===#
#
# The one timer of the Python benchmark scripts, run(), and the one reader
# of each tool's answer: btor2-bmc, btormc, ABC (bmc3 and pdr) and
# yosys-smtbmc; also the frames pdr reached, the engine that gave an answer
# of btor2-bmc, and the answer a model's comments say it has.
# peer/run.sh times with hyperfine, which fits there: it compares many
# commands by their wall time alone and exports what report.py reads. The
# Python scripts want more of a run than hyperfine gives (its answer, its
# peak memory, a time limit, tools timed in turns), so they time one run at
# a time with run().
#
# The shell scripts read answers through the command line:
#
#   common.py answer TOOL STATUS FILE
#   common.py frames FILE
#   common.py expected FILE
#
# prints the answer of TOOL (btor2-bmc, btormc, abc or yosys-smtbmc) that
# exited with STATUS and wrote FILE, as answer_text() has it; the frames of
# pdr's output FILE ("unknown" when it gives none); the answer that the
# model FILE says it has ("none" when it says nothing).
#
# ===----------------------------------------------------------------------===#

import collections
import os
import re
import signal
import sys
import tempfile
import threading
import time

Run = collections.namedtuple("Run", "status stdout stderr wall peak")
Run.__doc__ = """One run of a command: its exit status (None when it ran out
of time), its standard output and error, the wall seconds from its start to
its end (None when it ran out of time) and its peak resident KiB (None
unless asked for)."""


def run(command, timeout=None, peak=False, limit_mb=None):
    """Runs command (a list) once, its standard input empty and its output
    in temporary files, and returns a Run. The wall time is the whole
    process as its parent sees it, from posix_spawn to its end.

    A child that Python starts itself counts the interpreter's pages in its
    peak, so with peak the command runs under /usr/bin/time, which adds
    about a millisecond to the wall time; with a timeout too, it runs under
    timeout(1) there, so that a run out of time still has its peak. Without
    peak, a run out of time is killed with its process group. limit_mb
    limits the command's address space (prlimit --as)."""
    if limit_mb:
        command = ["prlimit", f"--as={limit_mb * 1024 * 1024}", "--"] + \
            list(command)
    with tempfile.TemporaryFile("w+") as out, \
            tempfile.TemporaryFile("w+") as err, \
            tempfile.NamedTemporaryFile("w+") as times, \
            open(os.devnull) as null:
        if peak:
            if timeout:
                command = ["timeout", str(timeout)] + list(command)
            command = ["/usr/bin/time", "-f", "%M", "-o", times.name] + \
                list(command)
        actions = [(os.POSIX_SPAWN_DUP2, null.fileno(), 0),
                   (os.POSIX_SPAWN_DUP2, out.fileno(), 1),
                   (os.POSIX_SPAWN_DUP2, err.fileno(), 2)]
        start = time.perf_counter()
        pid = os.posix_spawnp(command[0], command, os.environ,
                              file_actions=actions, setpgroup=0)
        status, wall = wait(pid, None if peak else timeout)
        if status is not None:
            wall -= start
        if peak and status == 124 and timeout:
            status = wall = None
        kib = None
        if peak:
            lines = times.read().split()
            kib = int(lines[-1]) if lines and lines[-1].isdigit() else None
        out.seek(0)
        err.seek(0)
        return Run(status, out.read(), err.read(), wall, kib)


def wait(pid, timeout):
    """Waits for the process pid, killing its process group once timeout
    seconds have passed; returns (exit status, perf_counter at its end), or
    (None, None) when it ran out of time."""
    lock = threading.Lock()
    ended = False
    killed = []

    def kill():
        with lock:
            if not ended:
                os.killpg(pid, signal.SIGKILL)
                killed.append(True)

    timer = threading.Timer(timeout, kill) if timeout else None
    if timer:
        timer.start()
    # The child stays a zombie, its process group alive, until reaped
    # below, so that the timer cannot kill a group of another process.
    os.waitid(os.P_PID, pid, os.WEXITED | os.WNOWAIT)
    end = time.perf_counter()
    with lock:
        ended = True
    if timer:
        timer.cancel()
    _, status = os.waitpid(pid, 0)
    if killed:
        return None, None
    return os.waitstatus_to_exitcode(status), end


Answer = collections.namedtuple("Answer", "kind step proof",
                                defaults=(None, None))
Answer.__doc__ = """A tool's answer: kind is "counterexample" (step is the
failing step), "none" (none up to the bound), "proved" (proof is what
btor2-bmc says of it: "k-induction, k=3", "IC3, invariant of 2 clauses,
frame 3", ...), "undecided" or "error"."""

BMC_STEP = re.compile(r"^bad property (?:.* \()?b\d+\)? fails at step (\d+)$",
                      re.M)
BMC_PROOF = re.compile(r"^proved: no (?:other )?bad property can hold "
                       r"\((.*)\)$", re.M)


def bmc_answer(status, out):
    """btor2-bmc's answer from its exit status and standard output: 0 and
    the first failing bad property, 1 for none, 4 and the proof."""
    step = BMC_STEP.search(out)
    if status == 0 and step:
        return Answer("counterexample", int(step.group(1)))
    if status == 1:
        return Answer("none")
    proof = BMC_PROOF.search(out)
    if status == 4 and proof:
        return Answer("proved", proof=proof.group(1))
    return Answer("error")


def proof_parts(proof):
    """The k of a proof by k-induction and the clauses and frame of one by
    IC3, each None where the proof says none."""
    k = re.search(r"k-induction, k=(\d+)", proof)
    ic3 = re.search(r"IC3, invariant of (\d+) clauses?, frame (\d+)", proof)
    return (int(k.group(1)) if k else None,
            int(ic3.group(1)) if ic3 else None,
            int(ic3.group(2)) if ic3 else None)


def btormc_answer(status, out):
    """btormc's answer: nothing or "unsat" for none, or a witness whose
    last frame @K is the failing step."""
    if status != 0:
        return Answer("error")
    if not out.strip() or out.split()[0] == "unsat":
        return Answer("none")
    frames = re.findall(r"^@(\d+)", out, re.M)
    if out.split()[0] != "sat" or not frames:
        return Answer("error")
    return Answer("counterexample", int(frames[-1]))


def abc_answer(out):
    """ABC's answer after bmc3 or pdr and print_status: the frame of the
    failing output, none when bmc3 saw no failure, or pdr's proof."""
    failed = re.search(r"was asserted in frame (\d+)", out)
    if failed:
        return Answer("counterexample", int(failed.group(1)))
    if re.search(r"^Property proved", out, re.M):
        return Answer("proved")
    if re.search(r"^(No output asserted in|Explored all reachable states)",
                 out, re.M):
        return Answer("none")
    return Answer("undecided")


def smtbmc_answer(out):
    """yosys-smtbmc's answer: its last step checked when BMC failed."""
    if "Status: PASSED" in out:
        return Answer("none")
    steps = re.findall(r"Checking assertions in step (\d+)\.", out)
    if "BMC failed!" in out and steps:
        return Answer("counterexample", int(steps[-1]))
    return Answer("undecided")


def cex_text(answer):
    """The answer as the tables of the comparisons with btormc write it:
    "cex@K" for a counterexample at step K, else its kind."""
    if answer.kind == "counterexample":
        return f"cex@{answer.step}"
    return answer.kind


def answer_text(answer):
    """The answer as the shell scripts write it: the failing step, "none",
    "proved" with "k=K" or "IC3, frame F" after it where btor2-bmc says
    so, "undecided" or "error"."""
    if answer.kind == "counterexample":
        return "counterexample" if answer.step is None else str(answer.step)
    if answer.kind != "proved" or not answer.proof:
        return answer.kind
    k, _, frame = proof_parts(answer.proof)
    if k is not None:
        return f"proved k={k}"
    if frame is not None:
        return f"proved IC3, frame {frame}"
    return "proved"


def pdr_frames(out):
    """The frames pdr reached: the frame its time limit stopped it in, else
    the count print_status gives; None when its output has neither."""
    stopped = re.search(r"^Reached timeout .* in frame (\d+)", out, re.M)
    if stopped:
        return int(stopped.group(1))
    frames = re.search(r"^Status = -?\d+\s+Frames = (\d+)", out, re.M)
    return int(frames.group(1)) if frames else None


BMC_NOTE = re.compile(r"^btor2-bmc: note: [\d.]+ s: step (\d+): ([^,]+),",
                      re.M)


def bmc_engine(answer, err):
    """The engine of btor2-bmc's answer: of a proof, the algorithm its
    line names; of a counterexample at step D, the part that completed
    step D last among the notes of --verbose on standard error err.
    None when neither says."""
    if answer.kind == "proved" and answer.proof:
        k, _, frame = proof_parts(answer.proof)
        if k is not None:
            return "k-induction"
        if frame is not None:
            return "IC3"
        return answer.proof
    if answer.kind != "counterexample":
        return None
    parts = [part for step, part in BMC_NOTE.findall(err)
             if int(step) == answer.step]
    return parts[-1] if parts else None


EXPECTED = re.compile(r"^\s*(?://|;|#)\s*Expected answer: (proved|"
                      r"(?:a )?counterexample(?: at step (\d+))?)\.?\s*$",
                      re.M)


def expected_answer(text):
    """The answer that a model's comment line "Expected answer: proved" or
    "Expected answer: a counterexample at step D" (after //, ; or #) says
    it has, or "a counterexample" at no step named; None without one."""
    said = EXPECTED.search(text)
    if not said:
        return None
    if said.group(1) == "proved":
        return Answer("proved")
    return Answer("counterexample",
                  int(said.group(2)) if said.group(2) else None)


def contradicts(known, answer, bound=None):
    """Whether answer contradicts the known one: a proof of a model with a
    counterexample, a counterexample of a proved one or at another step
    than the known (shortest) one, or none up to a bound at or past the
    known step. Undecided and error answers contradict nothing."""
    if known is None:
        return False
    if answer.kind == "none":
        return known.kind == "counterexample" and known.step is not None \
            and bound is not None and known.step <= bound
    if answer.kind not in ("proved", "counterexample"):
        return False
    if known.kind != answer.kind:
        return True
    return answer.kind == "counterexample" and known.step is not None and \
        answer.step is not None and answer.step != known.step


READERS = {
    "btor2-bmc": bmc_answer,
    "btormc": btormc_answer,
    "abc": lambda status, out: abc_answer(out),
    "yosys-smtbmc": lambda status, out: smtbmc_answer(out),
}


USAGE = """usage: common.py answer btor2-bmc|btormc|abc|yosys-smtbmc STATUS \
FILE
       common.py frames FILE
       common.py expected FILE"""


def main():
    args = sys.argv[1:]
    if len(args) == 2 and args[0] in ("frames", "expected"):
        with open(args[1]) as f:
            text = f.read()
        if args[0] == "frames":
            frames = pdr_frames(text)
            print("unknown" if frames is None else frames)
        else:
            known = expected_answer(text)
            print("none" if known is None else answer_text(known))
        return
    if len(args) != 4 or args[0] != "answer" or args[1] not in READERS or \
            not args[2].isdigit():
        sys.exit(USAGE)
    with open(args[3]) as f:
        out = f.read()
    print(answer_text(READERS[args[1]](int(args[2]), out)))


if __name__ == "__main__":
    main()
