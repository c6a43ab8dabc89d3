//===- Reports.cpp - What btor2-bmc says of a search ---------------------===//
///
/// \file
/// The notes, warnings and diagnostics about a search that Reports.h
/// declares, each escaped as every message of the tool is.
///
//===----------------------------------------------------------------------===//

#include "Reports.h"
#include "ExitStatus.h"
#include "Messages.h"
#include "Tool.h"
#include "norvex/mc/Printers.h"
#include "llvm/ADT/Twine.h"
#include "llvm/Support/Format.h"
#include "llvm/Support/WithColor.h"
#include "llvm/Support/raw_ostream.h"
#include <mutex>

using namespace llvm;
using namespace norvex;
using namespace norvex::bmc;
using namespace norvex::btor2;
using namespace norvex::mc;

void norvex::bmc::printStep(const StepReport &R, double ElapsedSeconds) {
  // The engines of a portfolio report from threads of their own.
  static std::mutex Lock;
  std::lock_guard<std::mutex> Guard(Lock);
  WithColor::note(errs(), ToolName)
      << format("%.2f s: ", ElapsedSeconds) << "step " << R.Step << ": "
      << R.Part << ", " << R.SolverCalls
      << (R.SolverCalls == 1 ? " solver call, " : " solver calls, ")
      << format("%.2f ms", R.Milliseconds) << '\n';
}

void norvex::bmc::reportStop(const CheckResult &R) {
  switch (R.Answer) {
  case CheckResult::Found:
    note("stopped: a counterexample at step " + Twine(R.Depth));
    return;
  case CheckResult::NoneUpToBound:
    if (R.NoRunAt)
      note("stopped: no run reaches step " + Twine(*R.NoRunAt));
    else
      note("stopped: the bound " + Twine(R.Depth) + " was reached");
    return;
  case CheckResult::Proved:
    note("stopped: proved by " + R.ProvedBy->getSummary());
    return;
  case CheckResult::Unknown:
    note("stopped: " + R.Reason);
    return;
  }
}

std::string norvex::bmc::getBadName(const Model &M, unsigned Bad) {
  std::string Index = "b" + std::to_string(Bad);
  StringRef Symbol = M.BadNames[Bad];
  if (Symbol.empty())
    return Index;
  return escapeText(Symbol) + " (" + Index + ")";
}

void norvex::bmc::warnNoRun(unsigned K) {
  warning("no run reaches step " + Twine(K) +
          ": the constraints are false there on every run");
}

int norvex::bmc::reportParseError(const SourceMgr &SM, StringRef ModelName,
                                  const ParseError &E) {
  std::string Path = escapeText(ModelName);
  SMDiagnostic Diag(SM, SMLoc(), Path, E.getLine(), /*Col=*/-1,
                    SourceMgr::DK_Error, escapeText(E.getMessage()),
                    /*LineStr=*/"", /*Ranges=*/{});
  Diag.print(nullptr, errs());
  return ExitBadInput;
}
