//===- EngineOptions.h - What every engine honours --------------*- C++ -*-===//
///
/// \file
/// The settings every engine and backend honours: the time limits, the
/// stop flag of engines that run side by side, and the report of each step.
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_MC_ENGINEOPTIONS_H
#define NORVEX_MC_ENGINEOPTIONS_H

#include "llvm/ADT/StringRef.h"
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace norvex {
namespace mc {

/// What an algorithm says after each step it completes.
struct StepReport {
  /// The part of the algorithm that completed it: "BMC" for a step of
  /// bounded model checking, "k-induction base" and "k-induction step" for
  /// the two halves of k-induction, "IC3" for a frame of IC3.
  llvm::StringRef Part;
  unsigned Step = 0;
  /// The solver calls the step took, and its time in milliseconds.
  unsigned SolverCalls = 0;
  double Milliseconds = 0;
};

/// How far bounded model checking from the initial states has got, for the
/// engines that run beside it: k-induction takes its base case from it.
/// Written by one engine, read by others, from their own threads.
struct BaseCaseProgress {
  /// No run of steps 0 to Refuted - 1 reaches a bad property.
  std::atomic<unsigned> Refuted{0};
  /// Whether the engine that writes Refuted is running, so that Refuted may
  /// still grow.
  std::atomic<bool> Running{false};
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
  /// Where bounded model checking says how far it has got, and k-induction
  /// reads it, in a portfolio that runs both; null elsewhere.
  std::shared_ptr<BaseCaseProgress> BaseCase;

  /// Returns these options with every step reported as \p Part's, for an
  /// engine that runs another as a part of its own.
  EngineOptions reportingAs(llvm::StringRef Part) const {
    EngineOptions Own = *this;
    if (OnStep)
      Own.OnStep = [Part, Outer = OnStep](const StepReport &R) {
        StepReport Relabelled = R;
        Relabelled.Part = Part;
        Outer(Relabelled);
      };
    return Own;
  }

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

} // namespace mc
} // namespace norvex

#endif // NORVEX_MC_ENGINEOPTIONS_H
