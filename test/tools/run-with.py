#!/usr/bin/env python3
# ===- run-with.py - Run a command in a hostile environment ---------------===#
#
# Runs COMMAND with some of its standard descriptors closed, under a limit on
# its address space, or interrupted by a signal once a file appears, and
# exits with its exit status, or with 128+N when signal N ended it (as a
# shell reports it). The lit suite uses it for what its shell cannot do.
#
#   run-with.py [--close=0,1,2] [--memory-mb=N]
#               [--signal=NAME --when=GLOB [--wait=SECONDS]] COMMAND [ARGS...]
#
# --signal sends signal NAME (TERM, INT) to COMMAND as soon as a file
# matching GLOB exists; it exits with 125 if none appears within --wait
# seconds (default 30) or COMMAND ends before.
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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--close", default="")
    parser.add_argument("--memory-mb", type=int)
    parser.add_argument("--signal")
    parser.add_argument("--when")
    parser.add_argument("--wait", type=float, default=30)
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    if not args.command or bool(args.signal) != bool(args.when):
        parser.error("a command is needed; --signal and --when go together")
    closed = [int(fd) for fd in args.close.split(",") if fd]

    def prepare():
        for fd in closed:
            os.close(fd)
        if args.memory_mb:
            limit = args.memory_mb << 20
            resource.setrlimit(resource.RLIMIT_AS, (limit, limit))

    child = subprocess.Popen(args.command, preexec_fn=prepare,
                             close_fds=False)
    if args.signal:
        deadline = time.monotonic() + args.wait
        while not glob.glob(args.when):
            if child.poll() is not None or time.monotonic() > deadline:
                child.kill()
                child.wait()
                print(f"run-with: no file matched '{args.when}'",
                      file=sys.stderr)
                return 125
            time.sleep(0.01)
        child.send_signal(getattr(signal, "SIG" + args.signal))
    status = child.wait()
    return 128 - status if status < 0 else status


if __name__ == "__main__":
    sys.exit(main())
