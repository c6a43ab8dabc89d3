//===- btor2-bmc.cpp - Bounded model checker for BTOR2 models -------------===//
///
/// \file
/// The command line of the checker: reads a BTOR2 model, runs an algorithm
/// (--algorithm) on a solver (--solver) up to the bound, replays the
/// counterexample it finds with the concrete evaluator and, when Z3 is the
/// solver or --check asks for it, has Z3 check it on the unfolded model, then
/// prints the replayed run as a trace and writes the output files asked for
/// (the table OutputTable). With --prove the algorithm may also prove that
/// no bad property can hold, and --check has Z3 confirm its proofs. The
/// options and the run's flow live here; the algorithms live in NORVEXMC.
///
/// The file makes two executables. btor2-bmc holds its C++ libraries where
/// the platform allows, so that it starts without loading them; libz3 needs
/// the shared C++ library, so btor2-bmc hands every run that asks for Z3 to
/// btor2-bmc-z3 beside it (Z3Link.h), the same tool linked with Z3 and the
/// shared C++ library (NORVEX_BMC_LINKS_Z3).
///
/// Every way a run can end is an exit status (ExitStatus.h): an output that
/// cannot be written and memory running out end in status 3 with a message,
/// never in an abort or in LLVM's exit status 1 (Failures.h). An output file
/// is put in place only once the exit status is known to be that of the
/// answer it is for: the trace and every message were written whole, and so
/// was the file itself.
///
//===----------------------------------------------------------------------===//

#include "ExitStatus.h"
#include "Failures.h"
#include "Help.h"
#include "Messages.h"
#include "OutputFile.h"
#include "Outputs.h"
#include "Properties.h"
#include "Reports.h"
#include "Results.h"
#include "Timings.h"
#include "Tool.h"
#include "UsageErrors.h"
#include "Z3Link.h"
#include "norvex/btor2/Model.h"
#include "norvex/mc/Aiger.h"
#include "norvex/mc/Algorithm.h"
#include "norvex/mc/Backend.h"
#include "norvex/mc/Check.h"
#include "norvex/mc/Engine.h"
#include "norvex/mc/Printers.h"
#include "norvex/mc/Proof.h"
#include "norvex/mc/Replay.h"
#include "norvex/mc/Vcd.h"
#include "llvm/ADT/StringExtras.h"
#include "llvm/Support/BuryPointer.h"
#include "llvm/Support/CommandLine.h"
#include "llvm/Support/Error.h"
#include "llvm/Support/ErrorHandling.h"
#include "llvm/Support/Format.h"
#include "llvm/Support/MemoryBuffer.h"
#include "llvm/Support/Path.h"
#include "llvm/Support/SourceMgr.h"
#include "llvm/Support/WithColor.h"
#include "llvm/Support/raw_ostream.h"
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <limits>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <variant>
#include <vector>
#ifdef __GLIBC__
#include <malloc.h>
#endif

using namespace llvm;
using namespace norvex;
using namespace norvex::btor2;
using namespace norvex::bmc;
using namespace norvex::mc;

namespace {

/// Reads an option's value as a whole number in decimal, without sign, so
/// that "010" is ten and "0x10" is refused.
class DecimalParser : public cl::parser<unsigned> {
public:
  using cl::parser<unsigned>::parser;

  bool parse(cl::Option &O, StringRef, StringRef Arg, unsigned &Val) {
    if (!Arg.empty() && all_of(Arg, isDigit) && !Arg.getAsInteger(10, Val))
      return false;
    return O.error("'" + Arg + "' is not a whole number that fits 32 bits");
  }
};

/// Reads a whole number of at least one, as DecimalParser does.
class PositiveParser : public DecimalParser {
public:
  using DecimalParser::DecimalParser;

  bool parse(cl::Option &O, StringRef Name, StringRef Arg, unsigned &Val) {
    if (DecimalParser::parse(O, Name, Arg, Val))
      return true;
    return Val == 0 && O.error("must be 1 or more");
  }
};

/// Reads one of an option's named values, and names them all when the
/// value is none of them.
template <class T> class ChoiceParser : public cl::parser<T> {
public:
  using cl::parser<T>::parser;

  bool parse(cl::Option &O, StringRef, StringRef Arg, T &Val) {
    SmallVector<StringRef, 4> Names;
    for (const auto &Value : this->Values) {
      if (Value.Name == Arg) {
        Val = Value.V.getValue();
        return false;
      }
      Names.push_back(Value.Name);
    }
    return O.error("'" + Arg + "' is not one of " + join(Names, ", "));
  }
};

cl::OptionCategory Category("btor2-bmc options");

cl::opt<std::string> ModelPath(cl::Positional,
                               cl::desc("<model.btor2, or - for standard "
                                        "input>"),
                               cl::cat(Category));

cl::opt<std::string>
    DefaultModel("default-model", cl::Hidden,
                 cl::desc("The model to check when none is given (for run.sh)"),
                 cl::value_desc("FILE"), cl::cat(Category));

/// The bound of the search: --bound, or with --prove and no --bound none.
unsigned getBound();

/// Whether the model is read from standard input.
bool modelIsStdin() { return ModelPath == "-"; }

/// How messages name the model's file.
std::string getModelName() {
  return modelIsStdin() ? std::string("<stdin>") : ModelPath.getValue();
}

cl::opt<unsigned, false, DecimalParser>
    Bound("bound",
          cl::desc("Check runs of steps 0 up to step N, N a whole number "
                   "(default 20; with --prove none: the search goes on until "
                   "an answer, --time-limit or memory runs out); no "
                   "algorithm answers with a counterexample past it"),
          cl::value_desc("N"), cl::init(20), cl::cat(Category));

cl::opt<Algorithm, false, ChoiceParser<Algorithm>>
    AlgorithmChoice("algorithm",
                    cl::desc("The algorithm that searches (default bmc)"),
                    cl::ValuesClass({
#define NORVEX_ALGORITHM(Name, Value, Description)                             \
  clEnumValN(Algorithm::Name, Value, Description),
#include "norvex/mc/Algorithms.def"
                    }),
                    cl::init(Algorithm::Bmc), cl::cat(Category));

cl::opt<unsigned, false, PositiveParser> Jobs(
    "jobs",
    cl::desc("The algorithms of a portfolio that run at once, each in a "
             "thread of its own, 1 or more (default: one per core; at most "
             "the number of algorithms); with 2 or more, --prove runs the "
             "portfolio, "
             "and bounded model checking of a model that multiplies races "
             "two circuits of its products"),
    cl::value_desc("N"), cl::cat(Category));

cl::list<std::string> PropertyNames(
    "property",
    cl::desc("Check only bad property NAME: the symbol of its line, or bN "
             "for the N-th from 0 (repeatable; default every one)"),
    cl::value_desc("NAME"), cl::cat(Category));

cl::opt<bool> KeepGoing(
    "keep-going",
    cl::desc("Report every bad property that fails up to the bound, each at "
             "its own shortest step with its own trace (the witness file "
             "holds one witness for each, the VCD file the first), then a "
             "summary line for each property checked"),
    cl::cat(Category));

/// The bound of a search that has none.
constexpr unsigned Unbounded = std::numeric_limits<unsigned>::max();

cl::opt<bool> Prove("prove",
                    cl::desc("Also try to prove that no bad property can hold "
                             "at any step (--algorithm=portfolio, or "
                             "k-induction with --jobs=1)"),
                    cl::cat(Category));

unsigned getBound() {
  return Prove && !Bound.getNumOccurrences() ? Unbounded : unsigned(Bound);
}

cl::opt<std::string> WitnessPath(
    "witness",
    cl::desc("Write the counterexample as a BTOR2 witness to FILE. FILE is "
             "replaced only once the witness is complete and stays as it was "
             "otherwise; a symbolic link is written through to its target, "
             "and - is standard output. FILE must not be the model"),
    cl::value_desc("FILE"), cl::cat(Category));

cl::opt<std::string> VcdPath(
    "vcd",
    cl::desc("Write the counterexample as a VCD waveform to FILE, one time "
             "unit per step. FILE is written as the witness file is"),
    cl::value_desc("FILE"), cl::cat(Category));

cl::opt<std::string> CertificatePath(
    "certificate",
    cl::desc("With --algorithm=ic3, write the invariant of a proof to FILE "
             "as a BTOR2 model whose bad property can hold at step 0 only "
             "if the invariant is wrong. FILE is written as the witness "
             "file is"),
    cl::value_desc("FILE"), cl::cat(Category));

cl::opt<std::string> AigerPath(
    "aiger",
    cl::desc("Write the bit-level system to FILE as AIGER 1.9 (ASCII when "
             "FILE ends in .aag, else binary) before the search: a latch "
             "per state bit, the constraints, a bad state per bad "
             "property; small arrays are split into words, a model with "
             "larger ones is refused (exit 2). FILE is written as the "
             "witness file is"),
    cl::value_desc("FILE"), cl::cat(Category));

cl::opt<std::string> TopName("top",
                             cl::desc("Name of the trace (default: the "
                                      "model's file name without extension)"),
                             cl::value_desc("NAME"), cl::cat(Category));

/// The trace's name: --top, else the model's file name without extension.
StringRef getTop() {
  if (TopName.getNumOccurrences())
    return TopName;
  return modelIsStdin() ? StringRef("stdin") : sys::path::stem(ModelPath);
}

Error writeWitnessFile(raw_ostream &OS, StringRef, const OutputSource &S) {
  for (const OutputSource::Counterexample &C : S.Found)
    writeWitness(OS, S.M, *C.Replayed, C.Bad);
  return Error::success();
}

Error writeVcdFile(raw_ostream &OS, StringRef, const OutputSource &S) {
  const Run &First = *S.Found.front().Replayed;
  writeVcd(OS, S.Top, getWaveSignals(S.M, First), First.getNumSteps());
  return Error::success();
}

Error writeCertificateFile(raw_ostream &OS, StringRef, const OutputSource &S) {
  OS << S.Certificate;
  return Error::success();
}

/// ASCII AIGER when the path ends in .aag, else binary.
Error writeAigerFile(raw_ostream &OS, StringRef Path, const OutputSource &S) {
  return writeAiger(S.M, OS, /*Binary=*/!Path.ends_with(".aag"));
}

cl::opt<std::string> JsonPath(
    "json",
    cl::desc("Write the results as JSON to FILE: the tool's version, the "
             "model, the status (SymbiYosys's PASS, FAIL, UNKNOWN) and per "
             "bad property its name, status, depth, algorithm and time. "
             "Written for every answer, and with status UNKNOWN for a run "
             "that ends with exit status 3; else FILE is written as the "
             "witness file is"),
    cl::value_desc("FILE"), cl::cat(Category));

cl::opt<std::string> JUnitPath(
    "junit",
    cl::desc("Write the results as JUnit XML to FILE: a test case per bad "
             "property, with a failure for a counterexample. FILE is "
             "written as the JSON file is"),
    cl::value_desc("FILE"), cl::cat(Category));

/// What the JSON and JUnit files report.
RunResults Results;

/// Returns the results, with what the run was asked to do filled in.
RunResults &describeRun();

Error writeJsonFile(raw_ostream &OS, StringRef, const OutputSource &S) {
  writeJsonResults(OS, describeRun(), S.Status);
  return Error::success();
}

Error writeJUnitFile(raw_ostream &OS, StringRef, const OutputSource &S) {
  writeJUnitResults(OS, describeRun(), S.Status);
  return Error::success();
}

/// The output files, one row each: the option, how messages name the file,
/// when it is written, and its writer. With the same moment, rows are
/// written in this order.
const OutputKind OutputTable[] = {
    {WitnessPath, "witness", Written::WithCounterexample, writeWitnessFile},
    {VcdPath, "VCD", Written::WithCounterexample, writeVcdFile},
    {CertificatePath, "certificate", Written::WithProof, writeCertificateFile},
    {AigerPath, "AIGER", Written::BeforeSearch, writeAigerFile},
    {JsonPath, "JSON", Written::AtEnd, writeJsonFile},
    {JUnitPath, "JUnit", Written::AtEnd, writeJUnitFile},
};

cl::opt<bool> Timing("time",
                     cl::desc("Print the parse, solve, self-check, print and "
                              "clean-up times and the total on standard error"),
                     cl::cat(Category));

cl::opt<unsigned, false, DecimalParser>
    TimeoutSeconds("timeout",
                   cl::desc("Time limit of each solver call in seconds, in "
                            "decimal, 0 for none (default 0)"),
                   cl::value_desc("SECONDS"), cl::init(0), cl::cat(Category));

cl::opt<unsigned, false, DecimalParser> TimeLimitSeconds(
    "time-limit",
    cl::desc("Time limit of the whole run in seconds, in decimal, 0 for none "
             "(default 0); reaching it ends the run with exit status 3"),
    cl::value_desc("SECONDS"), cl::init(0), cl::cat(Category));

cl::opt<bool> Verbose("verbose",
                      cl::desc("Print on standard error, for each step, "
                               "the seconds since the start, its depth, the "
                               "part that completed it (BMC, k-induction "
                               "base, k-induction step, IC3), its solver "
                               "calls and time, and why the search stopped "
                               "(-v for short)"),
                      cl::cat(Category));
cl::alias VerboseShort("v", cl::desc("Alias for --verbose"),
                       cl::aliasopt(Verbose), cl::cat(Category));

cl::opt<SolverKind, false, ChoiceParser<SolverKind>> SolverChoice(
    "solver",
    cl::desc("The solver the algorithm runs on (default sat; --engine is "
             "another name of this option)"),
    cl::values(clEnumValN(SolverKind::Sat, "sat",
                          "word-level folding, bit-blasting and CaDiCaL"),
               clEnumValN(SolverKind::Z3, "z3", "Z3's SMT core")),
    cl::init(SolverKind::Sat), cl::cat(Category));
cl::alias EngineAlias("engine", cl::desc("Alias for --solver"),
                      cl::aliasopt(SolverChoice), cl::cat(Category));

cl::opt<bool> NamedTemporaries(
    "named-temporary-files", cl::Hidden,
    cl::desc("Give the temporary output files a name from the start, as "
             "where the system has no unnamed files (for tests)"),
    cl::cat(Category));

cl::opt<bool> CheckWithZ3(
    "check",
    cl::desc("Have Z3 check the counterexample on the unfolded model too "
             "(always done when Z3 is the solver), and decide again the base "
             "case and the inductive step of a proof on the sat solver"),
    cl::cat(Category));

//===----------------------------------------------------------------------===//
// The run
//===----------------------------------------------------------------------===//

/// When the run started, for --time-limit.
EngineOptions::Clock::time_point RunStart;

/// Records \p R, and prints it for --verbose.
void onStep(const StepReport &R) {
  noteStepCompleted(R.Step);
  if (Verbose)
    printStep(
        R, std::chrono::duration<double>(EngineOptions::Clock::now() - RunStart)
               .count());
}

/// The settings of every engine and backend: the time limits, and the
/// report of each step.
EngineOptions getEngineOptions() {
  EngineOptions Opts;
  Opts.TimeoutSeconds = TimeoutSeconds;
  if (TimeLimitSeconds)
    Opts.Deadline = RunStart + std::chrono::seconds(TimeLimitSeconds);
  Opts.OnStep = onStep;
  return Opts;
}

cl::opt<unsigned, false, DecimalParser> RaceMaxNodes(
    "race-max-nodes", cl::Hidden, cl::init(RaceOptions().MaxNodes),
    cl::desc("The most AND nodes of the plain circuits that race bounded "
             "model checking on a model with products"),
    cl::value_desc("N"), cl::cat(Category));

/// What the command line asks the check to run.
CheckConfig getCheckConfig() {
  CheckConfig C;
  C.Algo = AlgorithmChoice;
  C.Prove = Prove;
  C.Jobs = Jobs;
  C.Solver = SolverChoice;
  C.Limits = getEngineOptions();
  C.Race.MaxNodes = RaceMaxNodes;
  C.MakeZ3Backend = createZ3BackendHere;
  C.MakeZ3Bmc = createZ3EngineHere;
  return C;
}

/// The check the command line asks for.
const CheckConfig &getConfig() {
  static const CheckConfig Config = getCheckConfig();
  return Config;
}

/// Makes Z3's backends for a model, with the run's limits.
BackendFactory makeZ3Backends(const Model &M) {
  const CheckConfig &C = getConfig();
  return makeBackends(M, SolverKind::Z3, C, C.Limits, C.Sat);
}

/// The results file's account of the run, as far as the command line
/// says.
RunResults &describeRun() {
  Results.Version = NORVEX_BMC_VERSION;
  Results.Model = escapeText(getModelName());
  Results.Top = escapeText(getTop());
  Results.Algorithm = getAlgorithmValue(getAlgorithm(getConfig())).str();
  Results.Bound = getBound();
  Results.Proves = mayProve(getConfig());
  return Results;
}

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

/// Reads the model and checks it, leaving the output files to put in place
/// in \p Files; the model is destroyed before it returns.
int run(Timings &Times, Outputs &Files) {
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
  Expected<Model> M = parseModel(SM.getMemoryBuffer(BufferId)->getBuffer());
  if (!M) {
    int Status = ExitBadInput;
    handleAllErrors(M.takeError(), [&](const ParseError &E) {
      Status = reportParseError(SM, getModelName(), E);
    });
    return Status;
  }
  Times.ParseMs = Parse.elapsedMs();

  int Status = check(*M, Times, Files);
  Stopwatch Cleanup;
  M = Model();
  Times.CleanupMs += Cleanup.elapsedMs();
  return Status;
}

/// The names of the options --help lists, for the suggestions of usage
/// errors.
std::vector<std::string> getListedOptions() {
  std::vector<std::string> Names;
  for (const auto &Entry : cl::getRegisteredOptions())
    if (Entry.second->getOptionHiddenFlag() == cl::NotHidden)
      Names.push_back(Entry.first().str());
  return Names;
}

/// Parses the command line; returns false after the usage errors. With no
/// model, --default-model names it.
bool parseCommandLine(int Argc, char **Argv) {
  bool Parsed = false;
  std::string Report = catchStandardError([&] {
    Parsed = cl::ParseCommandLineOptions(Argc, Argv, getHelpText(), &errs());
  });
  printUsageErrors(errs(), Report, sys::path::filename(Argv[0]),
                   getListedOptions());
  if (!Parsed)
    return false;
  if (ModelPath.getNumOccurrences())
    return true;
  if (DefaultModel.empty()) {
    error("no model given: name a BTOR2 file, or - for standard input");
    return false;
  }
  ModelPath.setValue(DefaultModel);
  return true;
}

} // namespace

int main(int Argc, char **Argv) {
  Stopwatch Total;
  RunStart = EngineOptions::Clock::now();
  occupyStandardDescriptors();
  // A reader that closes the pipe of standard output makes the next write
  // fail with EPIPE instead of killing the run, which would leave the
  // witness's temporary file behind: the failure is reported like any other.
  // So does a write over the file size limit, with EFBIG.
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
  installFailureHandlers();
  installInterruptHandlers();
#ifdef __GLIBC__
  // Large blocks, such as the solver's growing clause and watch vectors,
  // are mapped from the system and unmapped when freed. By default glibc
  // raises that size with each large block freed, after which freed vectors
  // stay in the heap for the rest of the run.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
  cl::HideUnrelatedOptions(Category);
  cl::SetVersionPrinter([](raw_ostream &OS) {
    OS << ToolName << ' ' << NORVEX_BMC_VERSION << '\n';
  });
  if (!parseCommandLine(Argc, Argv))
    return finish(ExitBadInput);
#if !NORVEX_BMC_LINKS_Z3
  if (SolverChoice == SolverKind::Z3 || CheckWithZ3)
    return finish(handOverToZ3(Argv));
#endif

  Timings Times;
  Outputs Files(OutputTable,
                NamedTemporaries
                    ? OutputFile::TemporaryKind::Named
                    : OutputFile::TemporaryKind::UnnamedWherePossible);
  int Status = run(Times, Files);
  // The total includes writing the trace's last bytes; finish() reports a
  // failure to write them, or the messages, before any file is put in place.
  outs().flush();
  Times.TotalMs = Total.elapsedMs();
  if (Timing)
    Times.print(errs());
  Status = finish(Status);
  return finish(Files.commit(Status));
}
