#!/usr/bin/env python3
# ===- run-with.py - Run a command in a hostile environment ---------------===#
#
# The command line of norvex_testing/run_with.py, which says what it does.
#
# ===----------------------------------------------------------------------===#

import sys

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree

from norvex_testing.run_with import main  # noqa: E402

if __name__ == "__main__":
    sys.exit(main())
