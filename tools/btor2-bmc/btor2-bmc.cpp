//===- btor2-bmc.cpp - Bounded model checker for BTOR2 models -------------===//
///
/// \file
/// The command line of the checker: reads a BTOR2 model, runs an engine up
/// to the bound, replays the counterexample it finds with the concrete
/// evaluator and has Z3 check it on the unfolded model, then prints the
/// replayed run as a trace and, if asked, as a BTOR2 witness. Options,
/// diagnostics and exit codes live here; the algorithms live in NORVEXMC.
///
//===----------------------------------------------------------------------===//

#include "AtomicOutput.h"
#include "norvex/btor2/Model.h"
#include "norvex/mc/Engine.h"
#include "norvex/mc/Printers.h"
#include "norvex/mc/Replay.h"
#include "norvex/mc/Vcd.h"
#include "norvex/mc/Z3.h"
#include "llvm/Support/CommandLine.h"
#include "llvm/Support/Error.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/Format.h"
#include "llvm/Support/MemoryBuffer.h"
#include "llvm/Support/Path.h"
#include "llvm/Support/SourceMgr.h"
#include "llvm/Support/ToolOutputFile.h"
#include "llvm/Support/WithColor.h"
#include "llvm/Support/raw_ostream.h"
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

using namespace llvm;
using namespace norvex::btor2;
using namespace norvex::mc;

namespace {

constexpr const char *ToolName = "btor2-bmc";

/// The exit statuses, as documented in the help text.
enum ExitStatus {
  ExitCounterexample = 0,
  ExitNoCounterexample = 1,
  ExitBadInput = 2,
  ExitUnknown = 3,
};

cl::OptionCategory Category("btor2-bmc options");

cl::opt<std::string> ModelPath(cl::Positional, cl::Required,
                               cl::desc("<model.btor2>"), cl::cat(Category));

cl::opt<unsigned> Bound("bound",
                        cl::desc("Check runs of steps 0 up to step N "
                                 "(default 20)"),
                        cl::value_desc("N"), cl::init(20), cl::cat(Category));

cl::opt<std::string>
    WitnessPath("witness",
                cl::desc("Write the counterexample as a BTOR2 witness to FILE"),
                cl::value_desc("FILE"), cl::cat(Category));

cl::opt<std::string>
    VcdPath("vcd",
            cl::desc("Write the counterexample as a VCD waveform to FILE"),
            cl::value_desc("FILE"), cl::cat(Category));

cl::opt<std::string> TopName("top",
                             cl::desc("Name of the trace (default: the "
                                      "model's file name without extension)"),
                             cl::value_desc("NAME"), cl::cat(Category));

cl::opt<bool> Timing("time",
                     cl::desc("Print the parse, solve, self-check and print "
                              "times on standard error"),
                     cl::cat(Category));

cl::opt<unsigned> TimeoutSeconds("timeout",
                                 cl::desc("Solver time limit per check in "
                                          "seconds, 0 for none (default 0)"),
                                 cl::value_desc("SECONDS"), cl::init(0),
                                 cl::cat(Category));

const char *const Overview =
    "btor2-bmc: bounded model checking of BTOR2 bit-vector models with Z3\n"
    "\n"
    "  Checks steps 0, 1, ... up to the bound for a run on which every\n"
    "  constraint holds and a bad property holds at the last step, so the\n"
    "  counterexample found is a shortest one. It is confirmed by simulation\n"
    "  before it is printed. Unnamed inputs and states are called input<ID>\n"
    "  and state<ID> after their node id.\n"
    "\n"
    "  Exit status:\n"
    "    0  a counterexample was found and printed\n"
    "    1  no counterexample up to the bound (or no bad property)\n"
    "    2  bad usage or a model that cannot be read\n"
    "    3  the solver gave up (time limit) or the self-check failed\n";

/// Wall-clock time of one phase.
class Stopwatch {
public:
  double elapsedMs() const {
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now() - Start)
        .count();
  }

private:
  std::chrono::steady_clock::time_point Start =
      std::chrono::steady_clock::now();
};

int reportParseError(const SourceMgr &SM, const ParseError &E) {
  SMDiagnostic Diag(SM, SMLoc(), ModelPath, E.getLine(), /*Col=*/-1,
                    SourceMgr::DK_Error, E.getMessage(), /*LineStr=*/"",
                    /*Ranges=*/{});
  Diag.print(nullptr, errs());
  return ExitBadInput;
}

struct Timings {
  double ParseMs = 0, SolveMs = 0, CheckMs = 0, PrintMs = 0;

  void print() const {
    if (!Timing)
      return;
    errs() << ToolName
           << format(": time: parse %.3f ms, solve %.3f ms, self-check %.3f "
                     "ms, print %.3f ms\n",
                     ParseMs, SolveMs, CheckMs, PrintMs);
  }
};

/// Reports that the witness file cannot be written; returns ExitBadInput.
int reportWitnessError(std::error_code EC) {
  WithColor::error(errs(), ToolName)
      << "cannot write '" << WitnessPath << "': " << EC.message() << "\n";
  return ExitBadInput;
}

/// Reports that the VCD file cannot be written; returns ExitBadInput.
int reportVcdError(Error Err) {
  WithColor::error(errs(), ToolName)
      << "cannot write '" << VcdPath << "': " << toString(std::move(Err))
      << "\n";
  return ExitBadInput;
}

/// Creates the VCD file's temporary file, if one is asked for, before the
/// search. A VCD path that is the model's is refused.
Expected<std::optional<norvex::AtomicOutput>> createVcd() {
  if (VcdPath.empty())
    return std::nullopt;
  if (sys::fs::equivalent(VcdPath, ModelPath))
    return createStringError(std::errc::invalid_argument, "it is the model");
  Expected<norvex::AtomicOutput> Vcd = norvex::AtomicOutput::create(VcdPath);
  if (!Vcd)
    return Vcd.takeError();
  return std::optional<norvex::AtomicOutput>(std::move(*Vcd));
}

/// Reports an engine's or the solver's error; returns ExitUnknown.
int reportError(Error Err) {
  WithColor::error(errs(), ToolName) << toString(std::move(Err)) << "\n";
  return ExitUnknown;
}

int check(const Model &M, Timings &Times) {
  // The witness file is created before the search, so that a path that
  // cannot be written fails at once; it is removed unless a counterexample
  // is written to it.
  std::optional<ToolOutputFile> Witness;
  if (!WitnessPath.empty()) {
    std::error_code EC;
    Witness.emplace(WitnessPath, EC, sys::fs::OF_None);
    if (EC)
      return reportWitnessError(EC);
  }
  Expected<std::optional<norvex::AtomicOutput>> Vcd = createVcd();
  if (!Vcd)
    return reportVcdError(Vcd.takeError());
  if (M.NumLiveness)
    WithColor::note(errs(), ToolName)
        << "ignoring " << M.NumLiveness
        << " liveness properties (fair, justice)\n";
  if (M.Bads.empty()) {
    WithColor::warning(errs(), ToolName) << "the model has no bad property\n";
    outs() << "no counterexample up to bound " << Bound << "\n";
    return ExitNoCounterexample;
  }

  Stopwatch Solve;
  Expected<std::unique_ptr<Engine>> E =
      createZ3Engine(M, EngineOptions{TimeoutSeconds});
  if (!E)
    return reportError(E.takeError());
  Expected<CheckResult> Result = (*E)->check(Bound);
  Times.SolveMs = Solve.elapsedMs();
  if (!Result)
    return reportError(Result.takeError());
  switch (Result->Answer) {
  case CheckResult::NoneUpToBound:
    outs() << "no counterexample up to bound " << Bound << "\n";
    return ExitNoCounterexample;
  case CheckResult::Proved:
  case CheckResult::Unknown:
    WithColor::error(errs(), ToolName) << Result->Reason << "\n";
    return ExitUnknown;
  case CheckResult::Found:
    break;
  }

  Stopwatch SelfCheck;
  const Counterexample &Cex = *Result->Cex;
  Run Replayed;
  std::string Failure = replay(M, Cex, Replayed);
  if (Failure.empty()) {
    Expected<std::string> Z3Failure = checkWithZ3(M, Replayed, Cex.Bad);
    if (!Z3Failure)
      return reportError(Z3Failure.takeError());
    Failure = std::move(*Z3Failure);
  }
  Times.CheckMs = SelfCheck.elapsedMs();
  if (!Failure.empty()) {
    WithColor::error(errs(), ToolName)
        << "self-check failed: " << Failure << "\n";
    return ExitUnknown;
  }

  Stopwatch Print;
  std::string Name = TopName.getNumOccurrences()
                         ? std::string(TopName)
                         : sys::path::stem(ModelPath).str();
  if (!printTrace(outs(), Name, M, Replayed)) {
    WithColor::error(errs(), ToolName)
        << "the counterexample could not be printed whole\n";
    return ExitUnknown;
  }
  outs() << "bad property b" << Cex.Bad << " fails at step " << Cex.Step
         << "\n";
  outs().flush();
  if (Witness) {
    raw_fd_ostream &OS = Witness->os();
    writeWitness(OS, M, Replayed, Cex.Bad);
    OS.close();
    if (std::error_code EC = OS.error()) {
      OS.clear_error();
      return reportWitnessError(EC);
    }
    Witness->keep();
  }
  if (*Vcd) {
    writeVcd((*Vcd)->os(), Name, getWaveSignals(M, Replayed),
             Replayed.getNumSteps());
    if (Error Err = (*Vcd)->commit())
      return reportVcdError(std::move(Err));
  }
  Times.PrintMs = Print.elapsedMs();
  return ExitCounterexample;
}

} // namespace

int main(int Argc, char **Argv) {
  cl::HideUnrelatedOptions(Category);
  cl::SetVersionPrinter([](raw_ostream &OS) {
    OS << ToolName << ' ' << NORVEX_BMC_VERSION << '\n';
  });
  if (!cl::ParseCommandLineOptions(Argc, Argv, Overview, &errs()))
    return ExitBadInput;

  Timings Times;
  Stopwatch Parse;
  ErrorOr<std::unique_ptr<MemoryBuffer>> Buffer =
      MemoryBuffer::getFile(ModelPath, /*IsText=*/true);
  if (!Buffer) {
    WithColor::error(errs(), ToolName)
        << "cannot open '" << ModelPath << "': " << Buffer.getError().message()
        << "\n";
    return ExitBadInput;
  }
  SourceMgr SM;
  unsigned BufferId = SM.AddNewSourceBuffer(std::move(*Buffer), SMLoc());
  Expected<Model> M = parseModel(SM.getMemoryBuffer(BufferId)->getBuffer());
  if (!M) {
    int Status = ExitBadInput;
    handleAllErrors(M.takeError(), [&](const ParseError &E) {
      Status = reportParseError(SM, E);
    });
    return Status;
  }
  Times.ParseMs = Parse.elapsedMs();

  int Status = check(*M, Times);
  Times.print();
  return Status;
}
