//===- Engine.cpp - Model checking engines over BTOR2 models --------------===//
///
/// \file
/// The out-of-line anchor of the engine interface, and the time limits that
/// every engine shares.
///
//===----------------------------------------------------------------------===//

#include "norvex/mc/Engine.h"
#include "norvex/mc/Algorithm.h"
#include "llvm/Support/ErrorHandling.h"
#include <algorithm>
#include <string>

using namespace llvm;
using namespace norvex::mc;

Engine::~Engine() = default;

Proof::~Proof() = default;

StringRef norvex::mc::getAlgorithmValue(Algorithm A) {
  switch (A) {
#define NORVEX_ALGORITHM(Name, Value, Description)                             \
  case Algorithm::Name:                                                        \
    return Value;
#include "norvex/mc/Algorithms.def"
  }
  llvm_unreachable("not an algorithm");
}

uint64_t EngineOptions::getCallLimitMs() const {
  uint64_t Limit = uint64_t(TimeoutSeconds) * 1000;
  if (!Deadline)
    return Limit;
  // Rounded up, and a moment more, so that a call the limit stops ends past
  // the deadline; a limit of 0 would mean none.
  auto Left =
      std::chrono::ceil<std::chrono::milliseconds>(*Deadline - Clock::now())
          .count();
  uint64_t LeftMs = std::max<int64_t>(Left, 0) + 1;
  return Limit ? std::min(Limit, LeftMs) : LeftMs;
}

CheckResult norvex::mc::stoppedAt(const EngineOptions &Opts, unsigned Step) {
  CheckResult Result;
  Result.Answer = CheckResult::Unknown;
  Result.Depth = Step;
  Result.Reason =
      (Opts.isPastDeadline() ? "no answer: time limit reached at step "
                             : "stopped at step ") +
      std::to_string(Step);
  return Result;
}
