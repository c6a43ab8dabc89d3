#!/usr/bin/env python3
# ===- vcd-trace.py - Compare a VCD waveform with a text trace ------------===#
#
# The command line of norvex_testing/vcd_trace.py, which says what it does.
#
# ===----------------------------------------------------------------------===#

import sys

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree

from norvex_testing.vcd_trace import main  # noqa: E402

if __name__ == "__main__":
    sys.exit(main())
