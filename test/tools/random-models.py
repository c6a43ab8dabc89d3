#!/usr/bin/env python3
# ===- random-models.py - Random models against btor2-bmc -----------------===#
#
# The command line of norvex_testing/random_models.py, which says what it does.
#
# ===----------------------------------------------------------------------===#

import sys

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree

from norvex_testing.random_models import main  # noqa: E402

if __name__ == "__main__":
    sys.exit(main())
