#!/usr/bin/env python3
# ===- check-witness.py - Replay a BTOR2 witness on its model -------------===#
#
# The command line of norvex_testing/witness.py, which says what it does.
#
# ===----------------------------------------------------------------------===#

import sys

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree

from norvex_testing.witness import main  # noqa: E402

if __name__ == "__main__":
    sys.exit(main())
