//===- btor2-bmc.cpp - Bounded model checker for BTOR2 models -------------===//
///
/// \file
/// Reads a BTOR2 bit-vector model, unrolls it step by step in one Z3 solver
/// and asks at each step K, from 0 up to the bound, whether some bad property
/// can hold at step K while every constraint holds at steps 0 to K. The first
/// such run is a shortest counterexample. Before reporting it, the tool
/// re-simulates the run with its own APInt evaluator from the solver's
/// initial states and inputs, and prints the simulated values as a BMCTrace,
/// optionally writing a BTOR2 witness as well.
///
//===----------------------------------------------------------------------===//

#include "Btor2Encoder.h"
#include "Btor2Eval.h"
#include "Btor2Model.h"
#include "norvex/bmc/BMCTrace.h"
#include "llvm/ADT/APInt.h"
#include "llvm/ADT/STLExtras.h"
#include "llvm/ADT/SmallString.h"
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
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <vector>
#include <z3++.h>

using namespace llvm;
using namespace norvex::btor2;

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

/// The values of every input and state at every step of a run, indexed by
/// step and then by the position among inputs or among states.
struct RunValues {
  std::vector<std::vector<APInt>> Inputs, States;

  void resize(unsigned NumSteps) {
    Inputs.resize(NumSteps);
    States.resize(NumSteps);
  }
  const APInt &of(const Node &N, unsigned Step) const {
    return N.Kind == Op::Input ? Inputs[Step][N.Position]
                               : States[Step][N.Position];
  }
};

std::string signalName(const Node &N) {
  if (!N.Symbol.empty())
    return N.Symbol;
  return (N.Kind == Op::Input ? "input" : "state") + std::to_string(N.Id);
}

std::string hex(const APInt &V) {
  SmallString<32> Digits;
  V.toString(Digits, 16, /*Signed=*/false, /*formatAsCLiteral=*/true);
  return std::string(Digits);
}

/// Returns Z3's value of \p Term under \p Z3Model, completing the model for
/// constants it left free.
APInt evalInModel(z3::model &Z3Model, const z3::expr &Term, unsigned Width) {
  z3::expr V = Z3Model.eval(Term, /*model_completion=*/true);
  if (!V.is_numeral())
    throw z3::exception("the model gives no value to a term");
  return APInt(Width, Z3_get_numeral_string(V.ctx(), V), 10);
}

/// Reads the solver's value of every input and state at steps 0 to \p K,
/// completing the model for values it left free.
RunValues readSolverRun(const Model &M, const Encoder &E, z3::model &Z3Model,
                        unsigned K) {
  RunValues Run;
  Run.resize(K + 1);
  for (unsigned Step = 0; Step <= K; ++Step) {
    for (unsigned Index : M.Signals) {
      const Node &N = M.Nodes[Index];
      APInt Value = evalInModel(Z3Model, E.getTerm(Step, Index), N.Width);
      (N.Kind == Op::Input ? Run.Inputs : Run.States)[Step].push_back(Value);
    }
  }
  return Run;
}

/// Re-runs the model on the solver's initial states and inputs with the
/// concrete evaluator. Fills \p Simulated and returns the empty string when
/// the run agrees with the solver, satisfies every init and constraint and
/// has bad property \p Bad at step \p K; otherwise returns what disagreed.
std::string simulate(const Model &M, const RunValues &Solver, unsigned K,
                     unsigned Bad, RunValues &Simulated) {
  std::vector<APInt> Values(M.Nodes.size()), Previous(M.Nodes.size());
  Simulated.resize(K + 1);
  for (unsigned Step = 0; Step <= K; ++Step) {
    for (unsigned Index : M.Inputs)
      Values[Index] = Solver.of(M.Nodes[Index], Step);
    for (const StateInfo &S : M.States) {
      const Node &N = M.Nodes[S.Node];
      if (!Step || !S.Next) {
        Values[S.Node] = Solver.of(N, Step);
        continue;
      }
      Values[S.Node] = operandValue(*S.Next, Previous);
      if (Values[S.Node] != Solver.of(N, Step))
        return "state " + signalName(N) + " at step " + std::to_string(Step) +
               " is " + hex(Values[S.Node]) + " by simulation but " +
               hex(Solver.of(N, Step)) + " in the solver's model";
    }
    evaluateStep(M, Values);

    if (Step == 0)
      for (const StateInfo &S : M.States)
        if (S.Init && Values[S.Node] != operandValue(*S.Init, Values))
          return "state " + signalName(M.Nodes[S.Node]) +
                 " at step 0 differs from its init value";
    for (auto [Position, C] : enumerate(M.Constraints))
      if (!operandValue(C, Values).isOne())
        return "constraint " + std::to_string(Position) + " fails at step " +
               std::to_string(Step);

    for (unsigned Index : M.Inputs)
      Simulated.Inputs[Step].push_back(Values[Index]);
    for (const StateInfo &S : M.States)
      Simulated.States[Step].push_back(Values[S.Node]);
    std::swap(Values, Previous);
  }
  if (!operandValue(M.Bads[Bad], Previous).isOne())
    return "bad property b" + std::to_string(Bad) + " is 0 at step " +
           std::to_string(K);
  return "";
}

/// Compares the simulated run with the solver's values of every input and
/// state; returns what differs first, or the empty string.
std::string compareRuns(const Model &M, const RunValues &Solver,
                        const RunValues &Simulated) {
  for (unsigned Step = 0; Step != Solver.Inputs.size(); ++Step)
    for (unsigned Index : M.Signals) {
      const Node &N = M.Nodes[Index];
      if (Solver.of(N, Step) != Simulated.of(N, Step))
        return signalName(N) + " at step " + std::to_string(Step) + " is " +
               hex(Simulated.of(N, Step)) + " by simulation but " +
               hex(Solver.of(N, Step)) + " in the solver's model";
    }
  return "";
}

/// Builds steps 0 to \p K again without folding, so that Z3 rather than the
/// concrete evaluator computes every operator, and evaluates them under the
/// solver's model, whose inputs and free states are the same constants.
/// Returns the empty string when every input and state equals \p Simulated,
/// every init and constraint holds and bad property \p Bad holds at step
/// \p K; otherwise returns what disagreed.
std::string checkUnfolded(const Model &M, z3::context &Ctx, z3::model &Z3Model,
                          unsigned K, unsigned Bad,
                          const RunValues &Simulated) {
  Encoder Unfolded(Ctx, M, Encoder::Options{/*Fold=*/false});
  for (unsigned Step = 0; Step <= K; ++Step) {
    z3::expr Facts = Unfolded.addStep();
    for (unsigned Index : M.Signals) {
      const Node &N = M.Nodes[Index];
      APInt Value =
          evalInModel(Z3Model, Unfolded.getTerm(Step, Index), N.Width);
      if (Value != Simulated.of(N, Step))
        return signalName(N) + " at step " + std::to_string(Step) + " is " +
               hex(Simulated.of(N, Step)) + " by simulation but " + hex(Value) +
               " by Z3 on the unfolded model";
    }
    if (!Z3Model.eval(Facts, /*model_completion=*/true).is_true())
      return "an init or constraint is false at step " + std::to_string(Step) +
             " by Z3 on the unfolded model";
  }
  if (!Z3Model.eval(Unfolded.getBad(K, Bad), true).is_true())
    return "bad property b" + std::to_string(Bad) + " is 0 at step " +
           std::to_string(K) + " by Z3 on the unfolded model";
  return "";
}

void writeAssignment(raw_ostream &OS, const Node &N, const APInt &Value) {
  OS << N.Position << ' ';
  for (unsigned Bit = N.Width; Bit != 0; --Bit)
    OS << (Value[Bit - 1] ? '1' : '0');
  if (!N.Symbol.empty())
    OS << ' ' << N.Symbol;
  OS << '\n';
}

/// Writes the BTOR2 witness of the run: the free states at step 0 (and at
/// later steps, those without a next-function) and the inputs of each step.
void writeWitness(raw_ostream &OS, const Model &M, const RunValues &Run,
                  unsigned Bad) {
  bool AnyWithoutNext =
      any_of(M.States, [](const StateInfo &S) { return !S.Next; });
  OS << "sat\nb" << Bad << '\n';
  for (unsigned Step = 0; Step != Run.Inputs.size(); ++Step) {
    if (Step == 0 || AnyWithoutNext) {
      OS << '#' << Step << '\n';
      for (const StateInfo &S : M.States)
        if (Step == 0 ? !S.Init : !S.Next)
          writeAssignment(OS, M.Nodes[S.Node],
                          Run.States[Step][M.Nodes[S.Node].Position]);
    }
    OS << '@' << Step << '\n';
    for (unsigned Index : M.Inputs)
      writeAssignment(OS, M.Nodes[Index],
                      Run.Inputs[Step][M.Nodes[Index].Position]);
  }
  OS << ".\n";
}

/// Prints the run as a BMCTrace whose handles point into \p Run.
bool printTrace(StringRef Name, const Model &M, const RunValues &Run) {
  norvex::bmc::BMCTrace Trace(Name);
  for (unsigned Index : M.Signals)
    Trace.addSignal(signalName(M.Nodes[Index]), M.Nodes[Index].Width);
  // Every step is printed, also in a model without inputs and states.
  Trace.ensureStep(Run.Inputs.size() - 1);
  for (unsigned Step = 0; Step != Run.Inputs.size(); ++Step)
    for (auto [Signal, Index] : enumerate(M.Signals))
      Trace.record(Step, Signal, &Run.of(M.Nodes[Index], Step));
  return Trace.printTextTrace(
      outs(), [](const void *Handle, unsigned) -> std::optional<APInt> {
        return *static_cast<const APInt *>(Handle);
      });
}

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

/// The result of the incremental search: the step and bad property of the
/// shortest counterexample, or none.
struct Found {
  unsigned Step;
  unsigned Bad;
};

/// Searches steps 0 to the bound. Returns ExitUnknown when the solver gives
/// up, else ExitCounterexample (with \p Result set) or ExitNoCounterexample.
int search(const Model &M, z3::context &Ctx, z3::solver &Solver, Encoder &E,
           std::optional<Found> &Result, std::optional<z3::model> &Z3Model) {
  for (unsigned K = 0;; ++K) {
    // Z3's rewriter first turns the 1-bit vectors of comparisons and
    // properties back into Booleans, which the SMT core decides on directly.
    Solver.add(E.addStep().simplify());
    z3::expr_vector Bads(Ctx);
    for (unsigned I = 0; I != M.Bads.size(); ++I)
      Bads.push_back(E.getBad(K, I));
    z3::expr Query = Ctx.bool_const(("bad@" + std::to_string(K)).c_str());
    Solver.add(z3::implies(Query, z3::mk_or(Bads)).simplify());
    z3::expr_vector Assumptions(Ctx);
    Assumptions.push_back(Query);
    z3::check_result R = Solver.check(Assumptions);
    if (R == z3::unknown) {
      WithColor::error(errs(), ToolName)
          << "the solver gave up at step " << K << ": "
          << Solver.reason_unknown() << "\n";
      return ExitUnknown;
    }
    if (R == z3::sat) {
      Z3Model = Solver.get_model();
      unsigned Bad = 0;
      while (Bad + 1 < M.Bads.size() &&
             !Z3Model->eval(E.getBad(K, Bad), true).is_true())
        ++Bad;
      Result = Found{K, Bad};
      return ExitCounterexample;
    }
    if (K == Bound)
      return ExitNoCounterexample;
  }
}

/// Reports that the witness file cannot be written; returns ExitBadInput.
int reportWitnessError(std::error_code EC) {
  WithColor::error(errs(), ToolName)
      << "cannot write '" << WitnessPath << "': " << EC.message() << "\n";
  return ExitBadInput;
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
  z3::context Ctx;
  // Z3's incremental SMT core as QF_AUFBV sets it up. Measured against the
  // finite-domain (bit-blasting SAT) solver and Z3's default set-up, it
  // takes a third of the time or less on deep unrollings and on sums of
  // free inputs that must reach a constant, and longer on small counters.
  z3::solver Solver(Ctx, "QF_AUFBV");
  if (TimeoutSeconds) {
    z3::params Params(Ctx);
    Params.set("timeout", unsigned(std::min<uint64_t>(
                              uint64_t(TimeoutSeconds) * 1000, UINT_MAX)));
    Solver.set(Params);
  }
  Encoder E(Ctx, M);
  std::optional<Found> Result;
  std::optional<z3::model> Z3Model;
  int Status = search(M, Ctx, Solver, E, Result, Z3Model);
  Times.SolveMs = Solve.elapsedMs();
  if (Status == ExitNoCounterexample)
    outs() << "no counterexample up to bound " << Bound << "\n";
  if (Status != ExitCounterexample)
    return Status;

  Stopwatch SelfCheck;
  RunValues SolverRun = readSolverRun(M, E, *Z3Model, Result->Step);
  RunValues Simulated;
  std::string Failure =
      simulate(M, SolverRun, Result->Step, Result->Bad, Simulated);
  if (Failure.empty())
    Failure = compareRuns(M, SolverRun, Simulated);
  if (Failure.empty())
    Failure =
        checkUnfolded(M, Ctx, *Z3Model, Result->Step, Result->Bad, Simulated);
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
  if (!printTrace(Name, M, Simulated)) {
    WithColor::error(errs(), ToolName)
        << "the counterexample could not be printed whole\n";
    return ExitUnknown;
  }
  outs() << "bad property b" << Result->Bad << " fails at step " << Result->Step
         << "\n";
  outs().flush();
  if (Witness) {
    raw_fd_ostream &OS = Witness->os();
    writeWitness(OS, M, Simulated, Result->Bad);
    OS.close();
    if (std::error_code EC = OS.error()) {
      OS.clear_error();
      return reportWitnessError(EC);
    }
    Witness->keep();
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

  int Status;
  try {
    Status = check(*M, Times);
  } catch (const z3::exception &E) {
    WithColor::error(errs(), ToolName) << "solver: " << E.msg() << "\n";
    Status = ExitUnknown;
  }
  Times.print();
  return Status;
}
