//===- Portfolio.cpp - Several engines side by side on one model ----------===//
///
/// \file
/// Runs engines in threads of their own, at most a given number at once,
/// on one model. The first counterexample or proof wins: it sets the stop
/// flag that every engine shares, so the others end at their next step or
/// solver call, and is the answer once all have ended. Each answer is as
/// sound as the engine that gave it; a counterexample is a shortest one
/// because every engine returns only shortest ones. Without a winner, the
/// answer is "none up to the bound" if some engine reached the bound, else
/// the first engine's Unknown or error.
///
//===----------------------------------------------------------------------===//

#include "norvex/mc/Engine.h"
#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

using namespace llvm;
using namespace norvex::mc;

namespace {

class Portfolio final : public Engine {
public:
  Portfolio(std::vector<std::unique_ptr<Engine>> Engines, unsigned Jobs,
            std::shared_ptr<std::atomic<bool>> Stop)
      : Engines(std::move(Engines)), Jobs(std::max(1u, Jobs)),
        Stop(std::move(Stop)) {}

  Expected<CheckResult> check(unsigned Bound) override;

private:
  std::vector<std::unique_ptr<Engine>> Engines;
  unsigned Jobs;
  std::shared_ptr<std::atomic<bool>> Stop;
};

bool isAnswer(Expected<CheckResult> &R) {
  return R &&
         (R->Answer == CheckResult::Found || R->Answer == CheckResult::Proved);
}

Expected<CheckResult> Portfolio::check(unsigned Bound) {
  std::vector<std::optional<Expected<CheckResult>>> Results(Engines.size());
  std::mutex Lock;
  std::optional<unsigned> Winner;
  std::atomic<unsigned> Next{0};
  auto Work = [&] {
    for (unsigned I = Next++; I < Engines.size(); I = Next++) {
      if (Stop->load())
        return;
      Expected<CheckResult> R = Engines[I]->check(Bound);
      std::lock_guard<std::mutex> Guard(Lock);
      if (!Winner && isAnswer(R)) {
        Winner = I;
        Stop->store(true);
      }
      Results[I].emplace(std::move(R));
    }
  };
  std::vector<std::thread> Threads;
  unsigned NumThreads = std::min<unsigned>(Jobs, Engines.size());
  for (unsigned T = 1; T < NumThreads; ++T)
    Threads.emplace_back(Work);
  Work();
  for (std::thread &T : Threads)
    T.join();

  std::optional<unsigned> Chosen = Winner;
  for (unsigned I = 0; !Chosen && I != Results.size(); ++I)
    if (Results[I] && *Results[I] &&
        (*Results[I])->Answer == CheckResult::NoneUpToBound)
      Chosen = I;
  for (unsigned I = 0; !Chosen && I != Results.size(); ++I)
    if (Results[I])
      Chosen = I;
  // Every other result is dropped, errors included.
  for (unsigned I = 0; I != Results.size(); ++I)
    if (Results[I] && I != *Chosen && !*Results[I])
      consumeError(Results[I]->takeError());
  return std::move(*Results[*Chosen]);
}

} // namespace

std::unique_ptr<Engine>
norvex::mc::createPortfolio(std::vector<std::unique_ptr<Engine>> Engines,
                            unsigned Jobs,
                            std::shared_ptr<std::atomic<bool>> Stop) {
  return std::make_unique<Portfolio>(std::move(Engines), Jobs, std::move(Stop));
}
