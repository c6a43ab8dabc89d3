#!/usr/bin/env python3
# ===- trap-model.py - A counter that reaches a bad value late ------------===#
#
# The command line of norvex_testing/trap_model.py, which says what it does.
#
# ===----------------------------------------------------------------------===#

import sys

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree

from norvex_testing.trap_model import main  # noqa: E402

if __name__ == "__main__":
    sys.exit(main())
