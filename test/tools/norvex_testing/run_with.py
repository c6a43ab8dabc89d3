# ===- run_with.py - Run a command in a hostile environment ---------------===#
#
# Runs COMMAND with some of its standard descriptors closed, under a limit on
# its address space, or interrupted by a signal once a file appears, and
# exits with its exit status, or with 128+N when signal N ended it (as a
# shell reports it). The lit suite uses it for what its shell cannot do.
#
#   run-with.py [--close=0,1,2] [--memory-mb=N]
#               [--signal=NAME (--when=GLOB | --when-writing=DIR)
#                [--wait=SECONDS] [--delay=SECONDS]] COMMAND [ARGS...]
#
# --signal sends signal NAME (TERM, INT, KILL) to COMMAND as soon as a file
# matching GLOB exists, or as soon as COMMAND holds a descriptor open for
# writing on a file in folder DIR, named or not (Linux: /proc/PID/fd); it
# exits with 125 if that does not happen within --wait seconds (default 30)
# or COMMAND ends before. --delay waits that long more before the signal.
#
# ===----------------------------------------------------------------------===#

import argparse
import glob
import os
import resource
import signal
import subprocess
import sys
import time


def writes_in(pid, folder):
    """Whether process PID has a file in FOLDER open for writing."""
    fds = f"/proc/{pid}/fd"
    try:
        names = os.listdir(fds)
    except OSError:
        return False
    for fd in names:
        try:
            target = os.readlink(os.path.join(fds, fd))
            with open(f"/proc/{pid}/fdinfo/{fd}") as info:
                flags = next(int(line.split()[1], 8) for line in info
                             if line.startswith("flags:"))
        except (OSError, StopIteration):
            continue
        # An unnamed file shows as FOLDER/#INODE (deleted).
        if flags & os.O_ACCMODE != os.O_RDONLY and \
                os.path.dirname(target) == folder:
            return True
    return False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--close", default="")
    parser.add_argument("--memory-mb", type=int)
    parser.add_argument("--signal")
    parser.add_argument("--when")
    parser.add_argument("--when-writing")
    parser.add_argument("--wait", type=float, default=30)
    parser.add_argument("--delay", type=float, default=0)
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    waits = bool(args.when) + bool(args.when_writing)
    if not args.command or waits > 1 or bool(args.signal) != bool(waits):
        parser.error("a command is needed; --signal goes with one of --when "
                     "and --when-writing")
    closed = [int(fd) for fd in args.close.split(",") if fd]

    def prepare():
        # The signals take their default action, as in an interactive
        # shell, even where the test runner ignores them.
        signal.signal(signal.SIGINT, signal.SIG_DFL)
        for fd in closed:
            os.close(fd)
        if args.memory_mb:
            limit = args.memory_mb << 20
            resource.setrlimit(resource.RLIMIT_AS, (limit, limit))

    child = subprocess.Popen(args.command, preexec_fn=prepare,
                             close_fds=False)
    if args.signal:
        if args.when:
            ready = lambda: glob.glob(args.when)
            what = f"no file matched '{args.when}'"
        else:
            folder = os.path.realpath(args.when_writing)
            ready = lambda: writes_in(child.pid, folder)
            what = f"no file in '{args.when_writing}' was opened for writing"
        deadline = time.monotonic() + args.wait
        while not ready():
            if child.poll() is not None or time.monotonic() > deadline:
                child.kill()
                child.wait()
                print(f"run-with: {what}", file=sys.stderr)
                return 125
            time.sleep(0.01)
        time.sleep(args.delay)
        child.send_signal(getattr(signal, "SIG" + args.signal))
    status = child.wait()
    return 128 - status if status < 0 else status

