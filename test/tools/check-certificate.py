#!/usr/bin/env python3
# ===- check-certificate.py - Check an invariant certificate with Z3 ------===#
#
# The command line of norvex_testing/certificate.py, which says what it does.
#
# ===----------------------------------------------------------------------===#

import sys

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree

from norvex_testing.certificate import main  # noqa: E402

if __name__ == "__main__":
    sys.exit(main())
