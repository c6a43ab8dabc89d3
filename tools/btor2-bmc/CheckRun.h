//===- CheckRun.h - One run of btor2-bmc, from model to answer --*- C++ -*-===//
///
/// \file
/// The run the command line asks for: read the model, search, confirm,
/// print, and write the output files of the answer.
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_TOOLS_BTOR2_BMC_CHECKRUN_H
#define NORVEX_TOOLS_BTOR2_BMC_CHECKRUN_H

#include "Outputs.h"
#include "Timings.h"

namespace norvex::bmc {

/// Reads the model and checks it, timed in \p Times, leaving the output
/// files to put in place in \p Files; returns the exit status. The model is
/// destroyed before it returns.
int runCheck(Timings &Times, Outputs &Files);

} // namespace norvex::bmc

#endif // NORVEX_TOOLS_BTOR2_BMC_CHECKRUN_H
