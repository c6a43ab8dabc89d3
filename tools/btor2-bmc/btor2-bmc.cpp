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
#include "Reports.h"
#include "Results.h"
#include "Timings.h"
#include "Tool.h"
#include "UsageErrors.h"
#include "Z3Link.h"
#include "norvex/btor2/Model.h"
#include "norvex/mc/Backend.h"
#include "norvex/mc/Engine.h"
#include "norvex/mc/Printers.h"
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
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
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

/// Whether the model is read from standard input.
bool modelIsStdin() { return ModelPath == "-"; }

/// How messages name the model's file.
std::string getModelName() {
  return modelIsStdin() ? std::string("<stdin>") : ModelPath.getValue();
}

cl::opt<unsigned, false, DecimalParser>
    Bound("bound",
          cl::desc("Check runs of steps 0 up to step N, N a whole number "
                   "(default 20); no algorithm answers with a "
                   "counterexample past it"),
          cl::value_desc("N"), cl::init(20), cl::cat(Category));

/// The algorithms --algorithm chooses from, and their names there.
enum class AlgorithmKind { Bmc, KInduction, Ic3, Portfolio };
constexpr const char *AlgorithmNames[] = {"bmc", "k-induction", "ic3",
                                          "portfolio"};

cl::opt<AlgorithmKind, false, ChoiceParser<AlgorithmKind>> AlgorithmChoice(
    "algorithm", cl::desc("The algorithm that searches (default bmc)"),
    cl::values(clEnumValN(AlgorithmKind::Bmc, "bmc",
                          "bounded model checking: a shortest counterexample "
                          "up to the bound"),
               clEnumValN(AlgorithmKind::KInduction, "k-induction",
                          "bounded model checking, and a proof by "
                          "k-induction that no bad property can hold"),
               clEnumValN(AlgorithmKind::Ic3, "ic3",
                          "IC3 on the bit-level system: a proof by an "
                          "inductive invariant, checked before it is "
                          "reported, or a shortest counterexample; small "
                          "arrays are split into words, a model with larger "
                          "ones is refused (exit 3)"),
               clEnumValN(AlgorithmKind::Portfolio, "portfolio",
                          "k-induction, IC3 and bounded model checking side "
                          "by side (--jobs): the first answer wins")),
    cl::init(AlgorithmKind::Bmc), cl::cat(Category));

/// The algorithms of a portfolio, in the order they take a thread.
constexpr AlgorithmKind PortfolioAlgorithms[] = {
    AlgorithmKind::KInduction, AlgorithmKind::Ic3, AlgorithmKind::Bmc};

cl::opt<unsigned, false, PositiveParser> Jobs(
    "jobs",
    cl::desc("The algorithms of a portfolio that run at once, each in a "
             "thread of its own, 1 or more (default: one per core; at most "
             "the number of algorithms); with 2 or more, --prove runs the "
             "portfolio, "
             "and bounded model checking of a model that multiplies races "
             "two circuits of its products"),
    cl::value_desc("N"), cl::cat(Category));

cl::opt<bool> Prove("prove",
                    cl::desc("Also try to prove that no bad property can hold "
                             "at any step (--algorithm=portfolio, or "
                             "k-induction with --jobs=1)"),
                    cl::cat(Category));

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
  writeWitness(OS, S.M, *S.Replayed, S.Bad);
  return Error::success();
}

Error writeVcdFile(raw_ostream &OS, StringRef, const OutputSource &S) {
  writeVcd(OS, S.Top, getWaveSignals(S.M, *S.Replayed),
           S.Replayed->getNumSteps());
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
                      cl::desc("Print each step's depth, time and solver "
                               "calls on standard error, and why the search "
                               "stopped (-v for short)"),
                      cl::cat(Category));
cl::alias VerboseShort("v", cl::desc("Alias for --verbose"),
                       cl::aliasopt(Verbose), cl::cat(Category));

/// The solvers --solver chooses from.
enum class SolverKind { Sat, Z3 };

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
    printStep(R);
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

/// Makes the backends of the solver that --solver names, the bit-level
/// ones with \p Settings.
BackendFactory makeBackends(const Model &M, SolverKind Kind,
                            const EngineOptions &Opts = getEngineOptions(),
                            SatOptions Settings = {}) {
  switch (Kind) {
  case SolverKind::Sat:
    return [&M, Opts, Settings](Start From) {
      return createSatBackend(M, From, Opts, Settings);
    };
  case SolverKind::Z3:
    return
        [&M, Opts](Start From) { return createZ3BackendHere(M, From, Opts); };
  }
  llvm_unreachable("not a solver");
}

/// The threads of a portfolio: --jobs, or one per core, at most one per
/// algorithm.
unsigned getJobs() {
  unsigned Algorithms = std::size(PortfolioAlgorithms);
  if (Jobs.getNumOccurrences())
    return std::clamp(unsigned(Jobs), 1u, Algorithms);
  return std::clamp(std::thread::hardware_concurrency(), 1u, Algorithms);
}

/// The algorithm that --algorithm and --prove name: --prove turns bounded
/// model checking into the portfolio, or into k-induction with one job.
AlgorithmKind getAlgorithm() {
  if (Prove && AlgorithmChoice == AlgorithmKind::Bmc)
    return getJobs() > 1 ? AlgorithmKind::Portfolio : AlgorithmKind::KInduction;
  return AlgorithmChoice;
}

/// Whether the algorithm may prove that no bad property can hold.
bool proves() { return getAlgorithm() != AlgorithmKind::Bmc; }

RunResults &describeRun() {
  Results.Version = NORVEX_BMC_VERSION;
  Results.Model = escapeText(getModelName());
  Results.Top = escapeText(getTop());
  Results.Algorithm = AlgorithmNames[size_t(getAlgorithm())];
  Results.Bound = Bound;
  Results.Proves = proves();
  return Results;
}

/// What IC3 leaves beside a proof.
Ic3Proof Ic3Result;

/// Creates the engine of algorithm \p Kind, not the portfolio, on the
/// solver --solver names.
Expected<std::unique_ptr<Engine>>
createAlgorithm(const Model &M, AlgorithmKind Kind, const EngineOptions &Opts) {
  BackendFactory Backends = makeBackends(M, SolverChoice, Opts);
  switch (Kind) {
  case AlgorithmKind::Ic3:
    return createIc3(M, Backends, Opts, &Ic3Result);
  case AlgorithmKind::KInduction:
    return createKInduction(M, Backends, Opts);
  case AlgorithmKind::Bmc:
    if (SolverChoice == SolverKind::Z3)
      return createZ3EngineHere(M, Opts);
    return createBmc(M, Backends, Opts);
  case AlgorithmKind::Portfolio:
    break;
  }
  llvm_unreachable("the portfolio is made of the others");
}

/// Whether \p M multiplies two words neither of which is a constant.
bool hasProducts(const Model &M) {
  return any_of(M.Nodes, [&](const Node &N) {
    if (N.Kind != Op::Mul && N.Kind != Op::Umulo && N.Kind != Op::Smulo)
      return false;
    return none_of(
        N.Args, [&](Operand A) { return isConstantOp(M.Nodes[A.Node].Kind); });
  });
}

cl::opt<unsigned, false, DecimalParser> RaceMaxNodes(
    "race-max-nodes", cl::Hidden, cl::init(16384),
    cl::desc("The most AND nodes of the plain circuits that race bounded "
             "model checking on a model with products"),
    cl::value_desc("N"), cl::cat(Category));

/// How long the plain circuits run alone in a race.
constexpr std::chrono::milliseconds RaceHeadStart(20);

/// Bounded model checking on the bit-level solver on two circuits of
/// products side by side: a search through a multiplier turns on how its
/// circuit leads the solver, and neither circuit is the faster on every
/// one. The plain circuits (SatOptions::PlainArithmetic), which answer
/// some such searches with a few conflicts, run first and alone for
/// RaceHeadStart, so that a quick answer costs no thread; then the default
/// circuits join. The first answer wins. The plain engine gives up once
/// its graph passes RaceMaxNodes, so that a large design keeps the memory
/// of one search. Each step is reported once, by the engine that
/// completes it first.
Expected<std::unique_ptr<Engine>> createBmcRace(const Model &M,
                                                const EngineOptions &Opts) {
  struct Reported {
    std::mutex Lock;
    unsigned Next = 0;
  };
  auto Steps = std::make_shared<Reported>();
  auto Maker = [&M, Steps](bool Plain) -> EngineMaker {
    return [&M, Steps, Plain](const EngineOptions &Own) {
      EngineOptions Racer = Own;
      Racer.OnStep = [Steps, OnStep = Own.OnStep](const StepReport &R) {
        std::lock_guard<std::mutex> Guard(Steps->Lock);
        if (R.Step < Steps->Next)
          return;
        Steps->Next = R.Step + 1;
        if (OnStep)
          OnStep(R);
      };
      SatOptions Settings;
      Settings.PlainArithmetic = Plain;
      if (Plain)
        Settings.MaxNodes = RaceMaxNodes;
      return createBmc(M, makeBackends(M, SolverKind::Sat, Racer, Settings),
                       Racer);
    };
  };
  EngineMaker Makers[] = {Maker(true), Maker(false)};
  PortfolioOptions How;
  How.HeadStart = RaceHeadStart;
  How.Race = true;
  return createPortfolio(Makers, getJobs(), Opts, How);
}

/// Creates the engine that the algorithm and the solver name; the
/// portfolio makes its engines with options of its own.
Expected<std::unique_ptr<Engine>> createEngine(const Model &M) {
  EngineOptions Opts = getEngineOptions();
  if (getAlgorithm() == AlgorithmKind::Bmc && SolverChoice == SolverKind::Sat &&
      getJobs() > 1 && hasProducts(M))
    return createBmcRace(M, Opts);
  if (getAlgorithm() != AlgorithmKind::Portfolio)
    return createAlgorithm(M, getAlgorithm(), Opts);
  std::vector<EngineMaker> Makers;
  for (AlgorithmKind Kind : PortfolioAlgorithms)
    Makers.push_back([&M, Kind](const EngineOptions &Own) {
      return createAlgorithm(M, Kind, Own);
    });
  return createPortfolio(Makers, getJobs(), Opts);
}

/// Searches with the engine, timed. The engine is not destroyed: the
/// process is about to end, and freeing a solver's clauses one by one costs
/// more than many a search; it stays reachable for leak checkers.
Expected<CheckResult> search(const Model &M, Timings &Times) {
  Stopwatch Solve;
  Expected<std::unique_ptr<Engine>> E = createEngine(M);
  if (!E)
    return E.takeError();
  Expected<CheckResult> Result = (*E)->check(Bound);
  Times.SolveMs = Solve.elapsedMs();
  if (Result && Verbose)
    reportStop(*Result);
  BuryPointer(std::move(*E));
  return Result;
}

/// Prints the trace, then writes the counterexample's output files whole,
/// only once the trace reached standard output whole; main() puts them in
/// place.
int printCounterexample(const Model &M, const Run &Replayed,
                        const Counterexample &Cex, Outputs &Files) {
  StringRef Top = getTop();
  if (!printTrace(outs(), escapeText(Top), M, Replayed)) {
    error("the counterexample could not be printed whole");
    return ExitUnknown;
  }
  outs() << "bad property " << getBadName(M, Cex.Bad) << " fails at step "
         << Cex.Step << "\n";
  outs().flush();
  if (std::error_code EC = outs().error()) {
    outs().clear_error();
    error("cannot write the trace to standard output: " + EC.message());
    for (Output *O : Files.getPrepared(Written::WithCounterexample))
      note("the " + Twine(O->Kind.What) + " file was left as it was");
    return ExitUnknown;
  }
  OutputSource Source(M);
  Source.Replayed = &Replayed;
  Source.Bad = Cex.Bad;
  Source.Top = Top;
  if (Files.write(Written::WithCounterexample, Source).has_value())
    return ExitUnknown;
  return ExitCounterexample;
}

/// Whether \p Proof is IC3's.
bool isIc3Proof(const CheckResult &Proof) { return Proof.Algorithm == "IC3"; }

/// Prints the proof at \p K, vacuous when \p NoRun, by IC3 when \p ByIc3;
/// returns ExitProved.
int reportProof(unsigned K, bool NoRun = false, bool ByIc3 = false) {
  if (NoRun)
    outs() << "proved: no bad property can hold (no run reaches step " << K
           << ")\n";
  else if (ByIc3)
    outs() << "proved: no bad property can hold (IC3, invariant of "
           << Ic3Result.NumClauses << " clauses, frame " << K << ")\n";
  else
    outs() << "proved: no bad property can hold (k-induction, k=" << K << ")\n";
  return ExitProved;
}

/// Has Z3 check IC3's certificate with --check, writes it if asked, then
/// prints the proof at frame \p Frame.
int confirmAndReportInvariant(const Model &M, unsigned Frame, Timings &Times,
                              Outputs &Files) {
  if (CheckWithZ3) {
    Stopwatch SelfCheck;
    Expected<std::string> Failure =
        checkCertificate(Ic3Result.Certificate, [](const Model &C) {
          return makeBackends(C, SolverKind::Z3);
        });
    Times.CheckMs = SelfCheck.elapsedMs();
    if (!Failure)
      return reportError(Failure.takeError());
    if (!Failure->empty()) {
      error("self-check of the invariant failed: Z3 finds that " + *Failure);
      return ExitUnknown;
    }
  }
  OutputSource Source(M);
  Source.Certificate = Ic3Result.Certificate;
  if (Files.write(Written::WithProof, Source).has_value())
    return ExitUnknown;
  return reportProof(Frame, /*NoRun=*/false, /*ByIc3=*/true);
}

/// Has Z3 decide the base case and the inductive step of a proof at \p K
/// by the bit-level engine again, or, for a vacuous proof, that no run
/// reaches step \p K; then prints the proof.
int confirmAndReportProof(const Model &M, const CheckResult &Proof,
                          Timings &Times, Outputs &Files) {
  unsigned K = Proof.Depth;
  bool NoRun = Proof.NoRunAt.has_value();
  if (NoRun)
    warnNoRun(K);
  if (isIc3Proof(Proof))
    return confirmAndReportInvariant(M, K, Times, Files);
  for (Output *O : Files.getPrepared(Written::WithProof)) {
    O->discard();
    note("no " + Twine(O->Kind.What) + " is written for " +
         (NoRun ? "a proof that no run reaches a step"
                : "a proof by k-induction") +
         "; '" + O->Kind.Path + "' was left as it was");
  }
  if (SolverChoice != SolverKind::Sat || !CheckWithZ3)
    return reportProof(K, NoRun);
  Stopwatch SelfCheck;
  BackendFactory Z3Backends = makeBackends(M, SolverKind::Z3);
  Expected<std::string> Failure =
      NoRun ? confirmNoRun(M, Z3Backends, K) : confirmProof(M, Z3Backends, K);
  Times.CheckMs = SelfCheck.elapsedMs();
  if (!Failure)
    return reportError(Failure.takeError());
  if (!Failure->empty()) {
    error("self-check of the proof failed: Z3 finds that " + *Failure);
    return ExitUnknown;
  }
  return reportProof(K, NoRun);
}

/// Checks the model, with the output files prepared first and those of
/// the model alone written; leaves the files to put in place in \p Files.
int check(const Model &M, Timings &Times, Outputs &Files) {
  if (!Files.checkDistinct() || !Files.prepare())
    return ExitBadInput;
  if (std::optional<int> Failed =
          Files.write(Written::BeforeSearch, OutputSource(M)))
    return *Failed;
  if (M.NumLiveness)
    note("ignoring " + Twine(M.NumLiveness) +
         " liveness properties (fair, justice)");
  if (M.Bads.empty()) {
    warning("the model has no bad property");
    if (proves())
      return reportProof(0);
    outs() << "no counterexample up to bound " << Bound << "\n";
    return ExitNoCounterexample;
  }

  Expected<CheckResult> Result = search(M, Times);
  describeRun().record(M, Result ? &*Result : nullptr, Times.SolveMs / 1000);
  if (!Result)
    return reportError(Result.takeError());
  switch (Result->Answer) {
  case CheckResult::NoneUpToBound:
    if (Result->NoRunAt)
      warnNoRun(*Result->NoRunAt);
    outs() << "no counterexample up to bound " << Bound << "\n";
    return ExitNoCounterexample;
  case CheckResult::Proved:
    return confirmAndReportProof(M, *Result, Times, Files);
  case CheckResult::Unknown:
    error(Result->Reason);
    return ExitUnknown;
  case CheckResult::Found:
    break;
  }

  Stopwatch SelfCheck;
  const Counterexample &Cex = *Result->Cex;
  Run Replayed;
  std::string Failure = replay(M, Cex, Replayed);
  if (Failure.empty() && (CheckWithZ3 || SolverChoice == SolverKind::Z3)) {
    Expected<std::string> Z3Failure = checkWithZ3Here(M, Replayed, Cex.Bad);
    if (!Z3Failure)
      return reportError(Z3Failure.takeError());
    Failure = std::move(*Z3Failure);
  }
  Times.CheckMs = SelfCheck.elapsedMs();
  if (!Failure.empty()) {
    error("self-check failed: " + Failure);
    return ExitUnknown;
  }

  Stopwatch Print;
  int Status = printCounterexample(M, Replayed, Cex, Files);
  Times.PrintMs = Print.elapsedMs();
  return Status;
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
