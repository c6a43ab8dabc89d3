#!/usr/bin/env python3
# ===- exit-statuses.py - Compare the lists of exit statuses --------------===#
#
# The command line of norvex_testing/exit_statuses.py, which says what it does.
#
# ===----------------------------------------------------------------------===#

import sys

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree

from norvex_testing.exit_statuses import main  # noqa: E402

if __name__ == "__main__":
    sys.exit(main())
