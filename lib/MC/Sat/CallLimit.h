//===- CallLimit.h - When a CaDiCaL call must stop --------------*- C++ -*-===//
///
/// \file
/// A CaDiCaL call stops once its time limit has passed (the per-call limit
/// or what is left of the whole run's, EngineOptions::getCallLimitMs), or
/// when another engine that runs beside it has answered (EngineOptions::
/// Stop). The bit-level backend and IC3 both connect one to their solvers.
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_MC_SAT_CALLLIMIT_H
#define NORVEX_MC_SAT_CALLLIMIT_H

#include "norvex/mc/Engine.h"
#include <atomic>
#include <cadical.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace norvex {
namespace mc {

class CallLimit final : public CaDiCaL::Terminator {
public:
  explicit CallLimit(const EngineOptions &Opts)
      : Stop(Opts.Stop), OnPoll(Opts.OnPoll) {}

  /// Connects the limit to \p Solver when \p Opts asks for one.
  void connect(CaDiCaL::Solver &Solver, const EngineOptions &Opts) {
    if (Opts.TimeoutSeconds || Opts.Deadline || Opts.Stop || Opts.OnPoll)
      Solver.connect_terminator(this);
  }
  /// Starts the limit of one call that starts now.
  void start(const EngineOptions &Opts) {
    if (uint64_t Limit = Opts.getCallLimitMs())
      When = EngineOptions::Clock::now() + std::chrono::milliseconds(Limit);
  }
  bool terminate() override {
    if (OnPoll)
      OnPoll();
    return (When && EngineOptions::Clock::now() > *When) ||
           (Stop && Stop->load(std::memory_order_relaxed));
  }

private:
  std::optional<EngineOptions::Clock::time_point> When;
  std::shared_ptr<std::atomic<bool>> Stop;
  std::function<void()> OnPoll;
};

} // namespace mc
} // namespace norvex

#endif // NORVEX_MC_SAT_CALLLIMIT_H
