//===- Reports.h - What btor2-bmc says of a search -------------*- C++ -*-===//
///
/// \file
/// The lines the tool prints about a search besides its answer: each step
/// with --verbose and why the search stopped, the name of a bad property in
/// the verdict, the warning that no run reaches a step, and the first error
/// of a model that cannot be read.
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_TOOLS_BTOR2_BMC_REPORTS_H
#define NORVEX_TOOLS_BTOR2_BMC_REPORTS_H

#include "norvex/btor2/Model.h"
#include "norvex/mc/Engine.h"
#include "llvm/ADT/StringRef.h"
#include "llvm/Support/SourceMgr.h"
#include <string>

namespace norvex::bmc {

/// Prints "ELAPSED s: step K: PART, N solver calls, T ms" for --verbose,
/// ELAPSED the seconds since the run started; safe from the threads of a
/// portfolio.
void printStep(const mc::StepReport &R, double ElapsedSeconds);

/// Says as a note why the search stopped with \p R.
void reportStop(const mc::CheckResult &R);

/// Returns how the verdict names bad property \p Bad of \p M: "bN", or its
/// symbol and "(bN)" where its line has one. The witness names it bN alone.
std::string getBadName(const btor2::Model &M, unsigned Bad);

/// Warns that the constraints hold on no run of steps 0 to \p K.
void warnNoRun(unsigned K);

/// Prints \p E, the first error of the model in \p SM, as
/// "FILE:LINE: error: MESSAGE" with FILE \p ModelName; returns ExitBadInput.
int reportParseError(const llvm::SourceMgr &SM, llvm::StringRef ModelName,
                     const btor2::ParseError &E);

} // namespace norvex::bmc

#endif // NORVEX_TOOLS_BTOR2_BMC_REPORTS_H
