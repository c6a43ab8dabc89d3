#!/usr/bin/env python3
# ===- check-results.py - Read btor2-bmc's JSON and JUnit results ---------===#
#
# The command line of norvex_testing/results.py, which says what it does.
#
# ===----------------------------------------------------------------------===#

import sys

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree

from norvex_testing.results import main  # noqa: E402

if __name__ == "__main__":
    sys.exit(main())
