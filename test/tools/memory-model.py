#!/usr/bin/env python3
# ===- memory-model.py - Memories of any size, safe or not ----------------===#
#
# The command line of norvex_testing/memory_model.py, which says what it does.
#
# ===----------------------------------------------------------------------===#

import sys

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree

from norvex_testing.memory_model import main  # noqa: E402

if __name__ == "__main__":
    sys.exit(main())
