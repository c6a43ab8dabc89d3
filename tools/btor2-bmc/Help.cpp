//===- Help.cpp - The text of btor2-bmc --help ----------------------------===//
///
/// \file
/// The overview that --help prints above the options, and the table of exit
/// statuses after it.
///
//===----------------------------------------------------------------------===//

#include "Help.h"
#include "ExitStatus.h"

namespace norvex::bmc {

/// What the checker does, what it prints and how it treats output paths.
static const char *const Overview =
    "btor2-bmc: bounded model checking of BTOR2 models\n"
    "\n"
    "  Checks steps 0, 1, ... up to the bound for a run on which every\n"
    "  constraint holds and a bad property holds at the last step, so the\n"
    "  counterexample found is a shortest one. It is confirmed by simulation\n"
    "  before it is printed. An unnamed input or state takes the name of\n"
    "  the output line that names it, or is called input<ID> or state<ID>\n"
    "  after its node id; the other outputs are printed after the inputs\n"
    "  and states. In the trace and in messages,\n"
    "  control characters and bytes that are not UTF-8 are printed as \\xHH\n"
    "  and a backslash as \\\\.\n"
    "\n"
    "  With --prove (--algorithm=k-induction), each step K is also the last\n"
    "  of an inductive step: K+1 steps from any states, every two of them\n"
    "  different in the states that have a next value, with every\n"
    "  constraint holding, no bad property before the last and one at the\n"
    "  last. When there is no such run and no counterexample up to step K,\n"
    "  no bad property can hold at any step: it prints \"proved: no bad\n"
    "  property can hold (k-induction, k=K)\" and exits with 4. A\n"
    "  counterexample is still a shortest one; with neither up to the bound\n"
    "  it exits with 1. With --check, Z3 decides the base case and the\n"
    "  inductive step of a proof on the sat solver again at the same K and\n"
    "  must find no run either.\n"
    "\n"
    "  Constraints that are false at some step K on every run end the\n"
    "  search there, with a warning that no run reaches step K: no\n"
    "  counterexample up to the bound, or with --prove a proof that holds\n"
    "  vacuously, \"proved: no bad property can hold (no run reaches step\n"
    "  K)\". With --check, Z3 confirms that no run reaches step K.\n"
    "\n"
    "  A model whose name ends in .v or .sv is a Verilog or SystemVerilog\n"
    "  design, which yosys (apt-get install yosys) reads with -formal,\n"
    "  flattens under the top module (--top) and writes as BTOR2. Each step\n"
    "  is one clock edge: the trace leaves the clock out, and the VCD draws\n"
    "  it.\n"
    "\n"
    "  An output path that is one of the tool's own streams (- or\n"
    "  /dev/stdout, /dev/stderr, /dev/fd/N, or the file standard output or\n"
    "  error is), a device or a FIFO is written in place, appended to it\n"
    "  after the trace; a FIFO must have a reader. Any other output file is\n"
    "  replaced only when the run ends with the answer it is for, together\n"
    "  with the answer's other files, or all are left as they were. The\n"
    "  results (--json, --junit) are written with every answer, and with\n"
    "  status UNKNOWN and the error when the run has none (exit status 3).\n"
    "\n";

std::string getHelpText() { return Overview + getExitStatusHelp(); }

} // namespace norvex::bmc
