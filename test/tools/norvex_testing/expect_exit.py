# ===- expect_exit.py - Run a command and demand its exit status ----------===#
#
# Runs COMMAND with its standard streams passed through and exits 0 when it
# exits with exactly STATUS, 1 otherwise (saying what it got on stderr). The
# lit suite uses it where `not` would accept any failure.
#
#   expect-exit.py STATUS COMMAND [ARGS...]
#
# ===----------------------------------------------------------------------===#

import subprocess
import sys


def main():
    if len(sys.argv) < 3 or not sys.argv[1].isdigit():
        print("usage: expect-exit.py STATUS COMMAND [ARGS...]", file=sys.stderr)
        return 2
    want = int(sys.argv[1])
    got = subprocess.call(sys.argv[2:])
    if got == want:
        return 0
    print(f"expect-exit: '{sys.argv[2]}' exited with {got}, expected {want}",
          file=sys.stderr)
    return 1

