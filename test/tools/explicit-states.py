#!/usr/bin/env python3
# ===- explicit-states.py - Every reachable state of a small model --------===#
#
# The command line of norvex_testing/explicit_states.py, which says what it does.
#
# ===----------------------------------------------------------------------===#

import sys

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree

from norvex_testing.explicit_states import main  # noqa: E402

if __name__ == "__main__":
    sys.exit(main())
