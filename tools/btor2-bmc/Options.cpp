//===- Options.cpp - The command line of btor2-bmc ------------------------===//
///
/// \file
/// Every option of the tool, and what they say together: the model, the
/// trace's name, the bound, and the check configuration that the library
/// makes the engine from. The output files' options are here too; their
/// table is in OutputTable.cpp.
///
//===----------------------------------------------------------------------===//

#include "Options.h"
#include "Failures.h"
#include "LibraryOptions.h"
#include "Messages.h"
#include "Reports.h"
#include "Z3Link.h"
#include "norvex/mc/Printers.h"
#include "llvm/Support/Path.h"
#include <chrono>
#include <limits>

using namespace llvm;
using namespace norvex::btor2;
using namespace norvex::mc;

namespace norvex::bmc {

cl::OptionCategory Category("btor2-bmc options");

cl::opt<std::string> ModelPath(cl::Positional,
                               cl::desc("<model.btor2, .v or .sv, or - "
                                        "for standard input>"),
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
             "unit per step (two for a Verilog model, whose clock it "
             "draws). FILE is written as the witness file is"),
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

cl::opt<std::string>
    TopName("top",
            cl::desc("Name of the trace (default: the model's file name "
                     "without extension); of a Verilog model, also its top "
                     "module (default: the top of its hierarchy)"),
            cl::value_desc("NAME"), cl::cat(Category));

/// The trace's name: --top, else the model's file name without extension.
StringRef getTop() {
  if (TopName.getNumOccurrences())
    return TopName;
  return modelIsStdin() ? StringRef("stdin") : sys::path::stem(ModelPath);
}

StringRef getTopModule() { return TopName; }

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
             "a deprecated name of this option, kept for scripts)"),
    cl::values(clEnumValN(SolverKind::Sat, "sat",
                          "word-level folding, bit-blasting and CaDiCaL"),
               clEnumValN(SolverKind::Z3, "z3", "Z3's SMT core")),
    cl::init(SolverKind::Sat), cl::cat(Category));
cl::alias EngineAlias("engine", cl::desc("Deprecated name of --solver"),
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

/// What the JSON and JUnit files report.
RunResults Results;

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
  setLibraryOptions(C);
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

} // namespace norvex::bmc
