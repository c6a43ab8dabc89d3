#!/usr/bin/env python3
# ===- check-image.py - Open a plot as an image ---------------------------===#
#
# The command line of norvex_testing/image.py, which says what it does.
#
# ===----------------------------------------------------------------------===#

import sys

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree

from norvex_testing.image import main  # noqa: E402

if __name__ == "__main__":
    sys.exit(main())
