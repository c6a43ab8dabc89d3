#!/usr/bin/env python3
# ===- expect-exit.py - Run a command and demand its exit status ----------===#
#
# The command line of norvex_testing/expect_exit.py, which says what it does.
#
# ===----------------------------------------------------------------------===#

import sys

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree

from norvex_testing.expect_exit import main  # noqa: E402

if __name__ == "__main__":
    sys.exit(main())
