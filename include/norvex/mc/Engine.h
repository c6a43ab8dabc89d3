//===- Engine.h - Model checking engines over BTOR2 models ------*- C++ -*-===//
///
/// \file
/// What every engine shares: the answers an engine gives and the interface
/// the driver calls, with bounded model checking and k-induction, the
/// engines every other one builds on. An engine searches runs in order of
/// depth, so the counterexample it returns is a shortest one. It reports its
/// own values of the inputs and states (Run.h); the driver replays them
/// before it believes them. A proof carries what it rests on (Proof.h).
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_MC_ENGINE_H
#define NORVEX_MC_ENGINE_H

#include "norvex/btor2/Model.h"
#include "norvex/mc/BackendFactory.h"
#include "norvex/mc/EngineOptions.h"
#include "norvex/mc/Proof.h"
#include "norvex/mc/Run.h"
#include "llvm/Support/Error.h"
#include <memory>
#include <optional>
#include <string>

namespace norvex {
namespace mc {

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
  /// For Proved: what the proof rests on.
  std::shared_ptr<const Proof> ProvedBy;
  /// What the user is to be told beside the answer, if anything: that it
  /// is not the engine's own, for instance.
  std::string Note;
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

/// Creates bounded model checking on one backend from the initial states:
/// steps 0, 1, ... in order, each asked whether some bad property can hold
/// at its last frame. A step whose constraints are false on every run ends
/// the search there (CheckResult::NoRunAt).
/// With Opts.BaseCase, it says there how many steps it has refuted, and
/// whether it is still running.
std::unique_ptr<Engine> createBmc(const btor2::Model &M,
                                  BackendFactory MakeBackend,
                                  const EngineOptions &Opts = {});

/// How the inductive step of k-induction keeps its frames' states apart.
enum class SimplePaths {
  /// "Frames I and J differ" for every two frames, as each frame is added.
  Eager,
  /// Only for two frames found equal in a run the solver returns; the solve
  /// is repeated until the run has no two equal frames.
  Lazy,
};

/// The choices of k-induction.
struct KInductionOptions {
  /// How the inductive step keeps its frames apart.
  SimplePaths Paths = SimplePaths::Lazy;
  /// With lazy simple paths, how often the frames of a run are compared:
  /// after a depth D whose runs had no two equal frames, the runs of the
  /// depths before D + max(1, D / PathCheckSpread) count as they come;
  /// after one whose runs had two, the next depth is compared. A proof may
  /// then come at a depth up to that much past the least one; it is as
  /// sound, as every run with frames kept apart is still a run without.
  /// 0 compares the frames at every depth.
  unsigned PathCheckSpread = 8;
};

/// Creates k-induction: at each depth K from 0, bounded model checking on
/// one backend from the initial states first asks whether a bad property can
/// hold at step K; if not, the inductive step on a second backend from free
/// states asks for K+1 frames that differ pairwise in the states that have
/// a next value, on which every constraint holds, no bad property holds at
/// frames 0 to K-1 and some bad property holds at frame K. When there is
/// none, it answers Proved with Depth K. When the base case finds that no
/// run reaches step K, it answers Proved with Depth K and NoRunAt K. A
/// counterexample is still a shortest one. \p Settings chooses how the
/// step keeps its frames apart, and at which depths. With Opts.BaseCase, a
/// depth that the bounded model checking writing it has refuted needs no
/// base case here, and while that search runs and has caught up with this
/// one's, it is waited for.
std::unique_ptr<Engine> createKInduction(const btor2::Model &M,
                                         BackendFactory MakeBackend,
                                         const EngineOptions &Opts = {},
                                         KInductionOptions Settings = {});

/// Returns the proof that no run of \p M from the initial states reaches
/// step \p K, as algorithm \p By found it; it is confirmed by confirmNoRun.
std::shared_ptr<const Proof> createNoRunProof(const btor2::Model &M, unsigned K,
                                              Algorithm By);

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

} // namespace mc
} // namespace norvex

#endif // NORVEX_MC_ENGINE_H
