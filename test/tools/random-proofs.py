#!/usr/bin/env python3
# ===- random-proofs.py - Random tiny models against an oracle ------------===#
#
# The command line of norvex_testing/random_proofs.py, which says what it does.
#
# ===----------------------------------------------------------------------===#

import sys

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree

from norvex_testing.random_proofs import main  # noqa: E402

if __name__ == "__main__":
    sys.exit(main())
