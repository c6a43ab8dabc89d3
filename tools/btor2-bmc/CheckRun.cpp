//===- CheckRun.cpp - One run of btor2-bmc, from model to answer ----------===//
///
/// \file
/// Reads the model, searches with the engine the check configuration asks
/// for, replays and checks each counterexample, prints the traces and the
/// verdict, confirms a proof, and writes the output files of the answer;
/// main() puts them in place. With --keep-going a property that fails is
/// set aside and the search goes on with the others.
///
//===----------------------------------------------------------------------===//

#include "CheckRun.h"
#include "ExitStatus.h"
#include "Failures.h"
#include "Messages.h"
#include "Options.h"
#include "Properties.h"
#include "Reports.h"
#include "Results.h"
#include "Verilog.h"
#include "Z3Link.h"
#include "norvex/btor2/Model.h"
#include "norvex/mc/Check.h"
#include "norvex/mc/Engine.h"
#include "norvex/mc/Printers.h"
#include "norvex/mc/Proof.h"
#include "norvex/mc/Replay.h"
#include "llvm/ADT/STLExtras.h"
#include "llvm/Support/BuryPointer.h"
#include "llvm/Support/MemoryBuffer.h"
#include "llvm/Support/SourceMgr.h"
#include "llvm/Support/raw_ostream.h"
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

using namespace llvm;
using namespace norvex::btor2;
using namespace norvex::mc;

namespace norvex::bmc {

namespace {

/// Searches with the engine, timed. The engine is not destroyed: the
/// process is about to end, and freeing a solver's clauses one by one costs
/// more than many a search; it stays reachable for leak checkers.
Expected<CheckResult> search(const Model &M, Timings &Times) {
  Stopwatch Solve;
  Expected<std::unique_ptr<Engine>> E = createEngine(M, getConfig());
  if (!E)
    return E.takeError();
  Expected<CheckResult> Result = (*E)->check(getBound());
  Times.SolveMs = Solve.elapsedMs();
  if (Result && !Result->Note.empty())
    note(Result->Note);
  if (Result && Verbose)
    reportStop(*Result);
  BuryPointer(std::move(*E));
  return Result;
}

/// A counterexample replayed and checked: the run the printers print.
struct Confirmed {
  Run Replayed;
  unsigned Bad = 0;
  unsigned Step = 0;
};

/// Replays \p Cex on \p M and, with --check or Z3 as the solver, has Z3
/// check it on the unfolded model; returns the run, or the exit status
/// after a message.
std::variant<Confirmed, int> confirmCounterexample(const Model &M,
                                                   const Counterexample &Cex,
                                                   Timings &Times) {
  Stopwatch SelfCheck;
  Confirmed C;
  C.Bad = Cex.Bad;
  C.Step = Cex.Step;
  std::string Failure = replay(M, Cex, C.Replayed);
  if (Failure.empty() && (CheckWithZ3 || SolverChoice == SolverKind::Z3)) {
    Expected<std::string> Z3Failure = checkWithZ3Here(M, C.Replayed, Cex.Bad);
    if (!Z3Failure)
      return reportError(Z3Failure.takeError());
    Failure = std::move(*Z3Failure);
  }
  Times.CheckMs += SelfCheck.elapsedMs();
  if (!Failure.empty()) {
    error("self-check failed: " + Failure);
    return ExitUnknown;
  }
  return C;
}

/// Prints the trace of \p C and its verdict; returns false after a message
/// when standard output did not take it whole.
bool printCounterexample(const Model &M, const Confirmed &C, Outputs &Files) {
  if (!printTrace(outs(), escapeText(getTop()), M, C.Replayed)) {
    error("the counterexample could not be printed whole");
    return false;
  }
  outs() << "bad property " << getBadName(M, C.Bad) << " fails at step "
         << C.Step << "\n";
  outs().flush();
  if (std::error_code EC = outs().error()) {
    outs().clear_error();
    error("cannot write the trace to standard output: " + EC.message());
    for (Output *O : Files.getPrepared(Written::WithCounterexample))
      note("the " + Twine(O->Kind.What) + " file was left as it was");
    return false;
  }
  return true;
}

/// Writes the counterexamples' output files whole from \p Found, once every
/// trace reached standard output whole; main() puts them in place.
int writeCounterexamples(const Model &M, ArrayRef<Confirmed> Found,
                         Outputs &Files) {
  OutputSource Source(M);
  for (const Confirmed &C : Found)
    Source.Found.push_back({&C.Replayed, C.Bad});
  Source.Top = getTop();
  if (Files.write(Written::WithCounterexample, Source).has_value())
    return ExitUnknown;
  return ExitCounterexample;
}

/// Whether some bad property was found to fail before the proof of the
/// others.
bool OthersFailed = false;

/// Prints the proof; returns ExitProved.
int reportProof(const Proof &P) {
  outs() << (OthersFailed ? "proved: no other bad property can hold ("
                          : "proved: no bad property can hold (");
  P.print(outs());
  outs() << ")\n";
  return ExitProved;
}

/// Has Z3 decide \p Proof again with --check, unless Z3 decided it itself;
/// writes its certificate if asked, then prints it.
int confirmAndReportProof(const Model &M, const CheckResult &Proved,
                          Timings &Times, Outputs &Files) {
  const Proof &P = *Proved.ProvedBy;
  if (Proved.NoRunAt)
    warnNoRun(*Proved.NoRunAt);
  if (P.getCertificate().empty()) {
    for (Output *O : Files.getPrepared(Written::WithProof)) {
      O->discard();
      note("no " + Twine(O->Kind.What) + " is written for " + P.describe() +
           "; '" + O->Kind.Path + "' was left as it was");
    }
  }
  bool DecidedByZ3 = SolverChoice == SolverKind::Z3 && P.isDecidedByBackends();
  if (CheckWithZ3 && !DecidedByZ3) {
    Stopwatch SelfCheck;
    Expected<std::string> Failure = P.confirm(makeZ3Backends);
    Times.CheckMs = SelfCheck.elapsedMs();
    if (!Failure)
      return reportError(Failure.takeError());
    if (!Failure->empty()) {
      error("self-check of the " +
            Twine(P.getCertificate().empty() ? "proof" : "invariant") +
            " failed: Z3 finds that " + *Failure);
      return ExitUnknown;
    }
  }
  OutputSource Source(M);
  Source.Certificate = P.getCertificate();
  if (Files.write(Written::WithProof, Source).has_value())
    return ExitUnknown;
  return reportProof(P);
}

/// Sets \p Statuses of the checked properties that no counterexample of
/// \p Found reached as \p Last, the search's last answer, says.
void setStatuses(const Model &M, std::vector<PropertyStatus> &Statuses,
                 const CheckResult &Last, ArrayRef<Confirmed> Found) {
  for (PropertyStatus &S : Statuses) {
    if (S.Status != PropertyStatus::Unknown)
      continue;
    switch (Last.Answer) {
    case CheckResult::NoneUpToBound:
      S.Status = PropertyStatus::NoneUpToBound;
      S.Depth = getBound();
      break;
    case CheckResult::Proved: {
      S.Status = PropertyStatus::Proved;
      S.Depth = Last.Depth;
      S.Algorithm = getAlgorithmValue(Last.ProvedBy->getAlgorithm()).str();
      raw_string_ostream OS(S.Detail);
      Last.ProvedBy->print(OS);
      break;
    }
    case CheckResult::Unknown:
      S.Detail = Last.Reason;
      break;
    case CheckResult::Found: {
      // The search stopped at the last counterexample.
      const Confirmed &C = Found.back();
      S.Status = PropertyStatus::Skipped;
      S.Depth = C.Step;
      S.Detail = "the search stopped at the counterexample of " +
                 getBadName(M, C.Bad) + " at step " + std::to_string(C.Step);
      break;
    }
    }
  }
}

/// Answers with \p Last, the search's last answer, once the counterexamples
/// \p Found were printed: the proof or the verdict of the properties left.
int answer(const Model &Checked, const CheckResult &Last,
           ArrayRef<Confirmed> Found, Timings &Times, Outputs &Files) {
  OthersFailed = !Found.empty();
  switch (Last.Answer) {
  case CheckResult::NoneUpToBound:
    if (Last.NoRunAt)
      warnNoRun(*Last.NoRunAt);
    if (Found.empty()) {
      outs() << "no counterexample up to bound " << getBound() << "\n";
      return ExitNoCounterexample;
    }
    break;
  case CheckResult::Proved: {
    int Status = confirmAndReportProof(Checked, Last, Times, Files);
    if (Found.empty() || Status != ExitProved)
      return Status;
    break;
  }
  case CheckResult::Unknown:
    if (Found.empty()) {
      error(Last.Reason);
      return ExitUnknown;
    }
    warning("no answer for the other properties: " + Last.Reason);
    break;
  case CheckResult::Found:
    break;
  }
  return ExitCounterexample;
}

/// Checks the model, with the output files prepared first and those of
/// the model alone written; leaves the files to put in place in \p Files.
/// With --keep-going, each counterexample's property is set aside and the
/// search goes on with the others.
int check(const Model &M, Timings &Times, Outputs &Files) {
  if (!Files.checkDistinct() || !Files.prepare())
    return ExitBadInput;
  Expected<std::vector<bool>> Selected = selectProperties(M, PropertyNames);
  if (!Selected) {
    error(toString(Selected.takeError()));
    return ExitBadInput;
  }
  // The models searched, each with one more property set aside; engines
  // keep a reference to theirs.
  std::list<Model> Views;
  const Model *Checked = &M;
  auto SetAside = [&](unsigned Bad) {
    Views.push_back(*Checked);
    setAside(Views.back(), Bad);
    Checked = &Views.back();
  };
  std::vector<PropertyStatus> Statuses(M.Bads.size());
  for (unsigned I = 0, E = M.Bads.size(); I != E; ++I) {
    if ((*Selected)[I])
      Statuses[I].Status = PropertyStatus::Unknown;
    else
      SetAside(I);
  }
  if (std::optional<int> Failed =
          Files.write(Written::BeforeSearch, OutputSource(*Checked)))
    return *Failed;
  if (M.NumLiveness)
    note("ignoring " + Twine(M.NumLiveness) +
         " liveness properties (fair, justice)");
  if (M.Bads.empty()) {
    warning("the model has no bad property");
    if (mayProve(getConfig())) {
      outs() << "proved: no bad property can hold (k-induction, k=0)\n";
      return ExitProved;
    }
    outs() << "no counterexample up to bound " << getBound() << "\n";
    return ExitNoCounterexample;
  }

  std::vector<Confirmed> Found;
  CheckResult Last;
  for (;;) {
    Expected<CheckResult> Result = search(*Checked, Times);
    if (!Result) {
      describeRun().record(M, Statuses, Times.SolveMs / 1000);
      return reportError(Result.takeError());
    }
    if (Result->Answer != CheckResult::Found) {
      Last = std::move(*Result);
      break;
    }
    std::variant<Confirmed, int> C =
        confirmCounterexample(M, *Result->Cex, Times);
    if (int *Status = std::get_if<int>(&C))
      return *Status;
    Stopwatch Print;
    bool Printed = printCounterexample(M, std::get<Confirmed>(C), Files);
    Times.PrintMs += Print.elapsedMs();
    if (!Printed)
      return ExitUnknown;
    Found.push_back(std::move(std::get<Confirmed>(C)));
    unsigned Bad = Found.back().Bad;
    Statuses[Bad].Status = PropertyStatus::Fails;
    Statuses[Bad].Depth = Found.back().Step;
    bool Left = any_of(Statuses, [](const PropertyStatus &S) {
      return S.Status == PropertyStatus::Unknown;
    });
    if (!KeepGoing || !Left) {
      Last.Answer = CheckResult::Found;
      break;
    }
    SetAside(Bad);
  }
  setStatuses(M, Statuses, Last, Found);
  describeRun().record(M, Statuses, Times.SolveMs / 1000);
  int Status = answer(*Checked, Last, Found, Times, Files);
  if (KeepGoing && Status != ExitUnknown)
    printSummary(outs(), M, Statuses);
  if (Status != ExitCounterexample || Found.empty())
    return Status;
  return writeCounterexamples(M, Found, Files);
}

} // namespace

int runCheck(Timings &Times, Outputs &Files) {
  if (modelIsStdin() ? !Files.checkNotStandardInput()
                     : !Files.checkNotModel(ModelPath))
    return ExitBadInput;
  if (modelIsStdin() && wasClosed(0)) {
    error("cannot read the model from standard input: it is closed");
    return ExitBadInput;
  }

  Stopwatch Parse;
  ErrorOr<std::unique_ptr<MemoryBuffer>> Buffer =
      MemoryBuffer::getFileOrSTDIN(ModelPath, /*IsText=*/true);
  if (!Buffer) {
    // A model that does not fit in memory is memory running out, not a
    // model that cannot be read.
    if (Buffer.getError() == std::errc::not_enough_memory)
      outOfMemory();
    error("cannot open '" + getModelName() +
          "': " + Buffer.getError().message());
    return ExitBadInput;
  }
  SourceMgr SM;
  unsigned BufferId = SM.AddNewSourceBuffer(std::move(*Buffer), SMLoc());
  Expected<Model> M =
      isVerilogPath(ModelPath)
          ? readVerilog(ModelPath, getTopModule(), getConfig().Limits.Deadline)
          : parseModel(SM.getMemoryBuffer(BufferId)->getBuffer());
  if (!M) {
    int Status = ExitBadInput;
    handleAllErrors(
        M.takeError(),
        [&](const ParseError &E) {
          Status = reportParseError(SM, getModelName(), E);
        },
        [&](const VerilogError &E) { Status = E.report(); });
    return Status;
  }
  Times.ParseMs = Parse.elapsedMs();

  int Status = check(*M, Times, Files);
  Stopwatch Cleanup;
  M = Model();
  Times.CleanupMs += Cleanup.elapsedMs();
  return Status;
}

} // namespace norvex::bmc
