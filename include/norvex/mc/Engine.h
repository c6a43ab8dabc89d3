//===- Engine.h - Model checking engines over BTOR2 models ------*- C++ -*-===//
///
/// \file
/// What every engine shares: a run (the values of every input and state at
/// each step), the answers an engine gives, and the interface the driver
/// calls. An engine searches runs in order of depth, so the counterexample it
/// returns is a shortest one. It reports its own values of the inputs and
/// states; the driver replays them before it believes them.
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_MC_ENGINE_H
#define NORVEX_MC_ENGINE_H

#include "norvex/btor2/ArrayValue.h"
#include "norvex/btor2/Model.h"
#include "llvm/ADT/APInt.h"
#include "llvm/ADT/ArrayRef.h"
#include "llvm/ADT/StringRef.h"
#include "llvm/Support/Error.h"
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace norvex {
namespace mc {

/// The values of every input and state at every step of a run, indexed by
/// step and then by the node's position among inputs or among states.
struct Run {
  std::vector<std::vector<llvm::APInt>> Inputs, States;
  /// The values of the array inputs and states, indexed the same way; the
  /// entries of bit-vector nodes are empty arrays, and the bit-vector
  /// entries of array nodes above are 1-bit zeros.
  std::vector<std::vector<btor2::ArrayValue>> InputArrays, StateArrays;
  /// For each array input and state (by its position in Model::Nodes), the
  /// indices that the run reads or writes in it, ascending; the replay
  /// fills it for the printers.
  std::map<unsigned, std::vector<llvm::APInt>> Cells;

  /// Makes room for \p NumSteps steps.
  void resize(unsigned NumSteps) {
    Inputs.resize(NumSteps);
    States.resize(NumSteps);
    InputArrays.resize(NumSteps);
    StateArrays.resize(NumSteps);
  }
  unsigned getNumSteps() const { return Inputs.size(); }
  /// Returns the value of input or state \p N at \p Step.
  const llvm::APInt &of(const btor2::Node &N, unsigned Step) const {
    return N.Kind == btor2::Op::Input ? Inputs[Step][N.Position]
                                      : States[Step][N.Position];
  }
  /// Returns the value of array input or state \p N at \p Step.
  const btor2::ArrayValue &arrayOf(const btor2::Node &N, unsigned Step) const {
    return N.Kind == btor2::Op::Input ? InputArrays[Step][N.Position]
                                      : StateArrays[Step][N.Position];
  }
  /// Appends the value of the next input or state \p N (in the order of
  /// Model::Signals) at \p Step: \p Bits for a bit-vector, \p Array for an
  /// array.
  void append(const btor2::Node &N, unsigned Step, llvm::APInt Bits,
              btor2::ArrayValue Array = {}) {
    bool IsInput = N.Kind == btor2::Op::Input;
    (IsInput ? Inputs : States)[Step].push_back(std::move(Bits));
    (IsInput ? InputArrays : StateArrays)[Step].push_back(std::move(Array));
  }
};

/// A run of steps 0 to Step on which every init and constraint holds and bad
/// property Bad holds at the last step.
struct Counterexample {
  unsigned Step = 0;
  unsigned Bad = 0;
  Run Values;
};

/// The answer of one check.
struct CheckResult {
  enum Kind {
    /// Cex holds a shortest counterexample.
    Found,
    /// No run of steps 0 to Depth reaches a bad property.
    NoneUpToBound,
    /// No run of any length reaches a bad property; Depth is the K of the
    /// proof.
    Proved,
    /// The engine gave up; Reason says why.
    Unknown,
  };
  Kind Answer = Unknown;
  unsigned Depth = 0;
  /// For NoneUpToBound and Proved: the step at which the constraints fold
  /// to false on every run from the initial states, when the search stopped
  /// there. No run reaches it, so none reaches a later step either; a proof
  /// with it holds vacuously from there on.
  std::optional<unsigned> NoRunAt;
  std::optional<Counterexample> Cex;
  std::string Reason;
  /// For Proved: the algorithm whose proof it is, "k-induction" or "IC3".
  std::string Algorithm;
  /// What the user is to be told beside the answer, if anything: that it
  /// is not the engine's own, for instance.
  std::string Note;
};

/// What an algorithm says after each step it completes.
struct StepReport {
  /// The part of the algorithm: "bmc" for a step of bounded model checking,
  /// "k-induction" for an inductive step.
  llvm::StringRef Part;
  unsigned Step = 0;
  /// The solver calls the step took, and its time in milliseconds.
  unsigned SolverCalls = 0;
  double Milliseconds = 0;
};

/// Settings every engine honours.
struct EngineOptions {
  using Clock = std::chrono::steady_clock;
  /// The solver's time limit per query in seconds, 0 for none.
  unsigned TimeoutSeconds = 0;
  /// When the whole run must end, if it must: a solver call stops then too,
  /// and the engine answers Unknown with "no answer: time limit reached at
  /// step K".
  std::optional<Clock::time_point> Deadline;
  /// Called after each step an algorithm completes, if set. Engines that
  /// run side by side call it from their own threads.
  std::function<void(const StepReport &)> OnStep;
  /// When set and true, the engine ends as soon as it can, with Unknown:
  /// another one that runs beside it has answered.
  std::shared_ptr<std::atomic<bool>> Stop;
  /// Called, if set, each time the engine checks whether it must stop
  /// (mustStop, and the solver's own checks during a call), from the thread
  /// that runs the engine.
  std::function<void()> OnPoll;

  /// Whether the deadline has passed.
  bool isPastDeadline() const { return Deadline && Clock::now() >= *Deadline; }
  /// Whether the engine must end now: the deadline has passed, or Stop.
  bool mustStop() const {
    if (OnPoll)
      OnPoll();
    return isPastDeadline() || (Stop && Stop->load(std::memory_order_relaxed));
  }
  /// The time limit of one solver call that starts now, in milliseconds, 0
  /// for none: the smaller of the per-query limit and the time left.
  uint64_t getCallLimitMs() const;
};

/// The answer of an engine that must stop at \p Step: it ran out of the
/// whole run's time, or another engine answered.
CheckResult stoppedAt(const EngineOptions &Opts, unsigned Step);

/// A model checking algorithm on one model. The model outlives the engine.
class Engine {
public:
  virtual ~Engine();

  /// Searches runs of steps 0 to \p Bound, shortest first. Errors (a solver
  /// that fails, not one that gives up) are returned as llvm::Error.
  virtual llvm::Expected<CheckResult> check(unsigned Bound) = 0;
};

class Backend;
enum class Start;

/// Makes a fresh backend whose unrolling starts as asked.
using BackendFactory =
    std::function<llvm::Expected<std::unique_ptr<Backend>>(Start)>;

/// Creates bounded model checking on one backend from the initial states:
/// steps 0, 1, ... in order, each asked whether some bad property can hold
/// at its last frame. A step whose constraints are false on every run ends
/// the search there (CheckResult::NoRunAt).
std::unique_ptr<Engine> createBmc(const btor2::Model &M,
                                  BackendFactory MakeBackend,
                                  const EngineOptions &Opts = {});

/// Creates k-induction: at each depth K from 0, bounded model checking on
/// one backend from the initial states first asks whether a bad property can
/// hold at step K; if not, the inductive step on a second backend from free
/// states asks for K+1 frames that differ pairwise in the states that have
/// a next value, on which every constraint holds, no bad property holds at
/// frames 0 to K-1 and some bad property holds at frame K. When there is
/// none, it answers Proved with Depth K. When the base case finds that no
/// run reaches step K, it answers Proved with Depth K and NoRunAt K. A
/// counterexample is still a shortest one.
std::unique_ptr<Engine> createKInduction(const btor2::Model &M,
                                         BackendFactory MakeBackend,
                                         const EngineOptions &Opts = {});

/// Makes one engine of a portfolio, with the options the portfolio gives it.
using EngineMaker = std::function<llvm::Expected<std::unique_ptr<Engine>>(
    const EngineOptions &)>;

/// How the engines of a portfolio divide the work.
struct PortfolioOptions {
  /// How long the first engine runs alone.
  std::chrono::milliseconds HeadStart{50};
  /// The engines ask one question in different ways (bounded model checking
  /// on different circuits), so that reaching the bound is an answer too:
  /// it wins like a counterexample, with no grace for the others. Without
  /// an answer, the Unknown of the engine that got furthest is the answer,
  /// the later engine's of two that got as far.
  bool Race = false;
};

/// Creates a portfolio of the engines \p Makers make, at least one, run side
/// by side on one model, at most \p Jobs at once, in the order given. Each
/// is made with \p Opts and a stop flag they share (Opts.Stop, or a new
/// one). The first engine starts alone; the others start once it has run
/// for the head start or has ended. The first counterexample or proof
/// wins and stops the others; an engine that gives up while others still
/// run is destroyed, its answer kept. Once the first engine has reached the
/// bound, the others are stopped after a quarter of its time, or half a second.
/// Without an answer, the answer is NoneUpToBound when an engine reached the
/// bound, else the first engine's answer or error.
llvm::Expected<std::unique_ptr<Engine>>
createPortfolio(llvm::ArrayRef<EngineMaker> Makers, unsigned Jobs,
                const EngineOptions &Opts, PortfolioOptions How = {});

/// Checks a vacuous proof at \p K on fresh backends: no run of steps 0 to
/// \p K reaches a bad property, and no run from the initial states reaches
/// step \p K at all (the constraints of steps 0 to \p K hold on none).
/// Returns the empty string when both hold; otherwise what failed.
llvm::Expected<std::string>
confirmNoRun(const btor2::Model &M, BackendFactory MakeBackend, unsigned K);

/// Checks a proof at \p K on fresh backends: no run of steps 0 to \p K
/// reaches a bad property, and the inductive step at \p K, with every two
/// frames' states required to differ from the start, has no run. Returns
/// the empty string when both hold; otherwise what failed.
llvm::Expected<std::string>
confirmProof(const btor2::Model &M, BackendFactory MakeBackend, unsigned K);

/// What IC3 leaves beside a proof: the size and frame of its invariant, and
/// the certificate that checks it (see createIc3).
struct Ic3Proof {
  unsigned NumClauses = 0;
  unsigned Frame = 0;
  /// A BTOR2 model, the states of \p M in their order as free states, its
  /// inputs in their order and then a 1-bit input "first" (present when
  /// some init reads inputs or states, or belongs to a state without a
  /// next value), with the invariant as the output "invariant". Its one bad
  /// property holds at step 0 exactly where the invariant fails one of:
  /// it holds on the initial states (first set); with it, every constraint
  /// and, when first is set, every init, it holds again after one step
  /// (first clear) and no bad property holds.
  std::string Certificate;
};

/// Creates IC3 on the bit-level system of \p M (a latch per bit of every
/// state with a next value): frames of clauses over the latches, refined
/// until a bad state is reached or two frames are equal. It answers
/// Proved, with Depth the frame whose clauses are inductive, only after
/// the certificate has been found to hold by bounded model checking on
/// fresh bit-level backends; it then fills \p Proof if not null. A
/// counterexample of depth D is searched again by bounded model checking on
/// \p MakeBackend up to D, so it is a shortest one. NoneUpToBound means
/// that its frames reached \p Bound. A model with arrays gets Unknown.
std::unique_ptr<Engine> createIc3(const btor2::Model &M,
                                  BackendFactory MakeBackend,
                                  const EngineOptions &Opts,
                                  Ic3Proof *Proof = nullptr);

/// Checks \p Certificate (as Ic3Proof describes it) by bounded model
/// checking at step 0 on the backends that \p MakeBackends makes for the
/// parsed certificate. Returns the empty string when it holds; otherwise
/// what failed.
llvm::Expected<std::string> checkCertificate(
    llvm::StringRef Certificate,
    const std::function<BackendFactory(const btor2::Model &)> &MakeBackends);

/// Writes the bit-level system of \p M as AIGER 1.9, binary when
/// \p Binary, else ASCII: the latches with their resets (0, 1, or the latch
/// itself for one that starts free), the constraint as an invariant
/// constraint and a bad state per bad property. Fails for a model with
/// arrays.
llvm::Error writeAiger(const btor2::Model &M, llvm::raw_ostream &OS,
                       bool Binary);

} // namespace mc
} // namespace norvex

#endif // NORVEX_MC_ENGINE_H
