//===- Portfolio.cpp - Several engines side by side on one model ----------===//
///
/// \file
/// Runs engines in threads of their own, at most a given number at once,
/// on one model. Where the options count an idle core for each thread, all
/// start at once. Otherwise the first engine starts alone on the calling
/// thread, and the threads of the others start once it has run for the head
/// start or has ended, from the checks it makes of whether it must stop, so
/// that a quick answer on a busy machine costs no thread and takes no core
/// from the first engine. The first counterexample or proof wins: it sets
/// the stop flag that every engine shares, so the others end at their next
/// step or solver call, and is the answer once all have ended. Each answer
/// is as sound as the engine that gave it; a counterexample is a shortest
/// one because every engine returns only shortest ones. Once the first
/// engine has reached the bound, the others may go on for a quarter of its
/// time (at least half a second) for a proof, and are stopped then; the
/// first is never cut short, so the portfolio answers whatever it answers
/// alone. An engine that gives up while others still run is destroyed.
/// Without a winner, the answer is "none up to the bound" if some engine
/// reached the bound, else the first engine's Unknown or error. In a race,
/// every engine asks the same question, the first to reach the bound wins
/// as well, and without a winner the engine that got furthest says why.
///
//===----------------------------------------------------------------------===//

#include "norvex/mc/Portfolio.h"
#include "llvm/ADT/StringExtras.h"
#include "llvm/Support/MemoryBuffer.h"
#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

using namespace llvm;
using namespace norvex::mc;

namespace {

/// Once the first engine has reached the bound, the others may still prove
/// for a quarter of the time that took, and at least this long.
constexpr auto MinGrace = std::chrono::milliseconds(500);

class Portfolio final : public Engine {
public:
  Portfolio(unsigned Jobs, const EngineOptions &Opts, PortfolioOptions How)
      : Jobs(std::max(1u, Jobs)), Opts(Opts), How(How) {
    if (!this->Opts.Stop)
      this->Opts.Stop = std::make_shared<std::atomic<bool>>(false);
  }

  Error make(ArrayRef<EngineMaker> Makers);
  Expected<CheckResult> check(unsigned Bound) override;

private:
  unsigned Jobs;
  EngineOptions Opts;
  PortfolioOptions How;
  std::vector<std::unique_ptr<Engine>> Engines;

  // The state of one check.
  unsigned Bound = 0;
  std::vector<std::optional<Expected<CheckResult>>> Results;
  std::mutex Lock;
  /// When the engines still running stop, once the first has reached the
  /// bound, as a count of clock ticks; 0 before.
  std::atomic<EngineOptions::Clock::rep> GraceEnd{0};
  std::optional<unsigned> Winner;
  std::atomic<unsigned> Next{1};
  /// How many engines have ended.
  std::atomic<unsigned> Ended{0};
  std::vector<std::thread> Threads;
  EngineOptions::Clock::time_point Begin;

  /// Whether \p R ends the search for every engine.
  bool isAnswer(Expected<CheckResult> &R) const {
    return R && (R->Answer == CheckResult::Found ||
                 R->Answer == CheckResult::Proved ||
                 (How.Race && R->Answer == CheckResult::NoneUpToBound));
  }
  /// Runs engine \p I and keeps its result.
  void run(unsigned I);
  /// Runs the engines no thread has taken yet, one after another.
  void work() {
    for (unsigned I = Next++; I < Engines.size(); I = Next++)
      run(I);
  }
  /// Starts the other threads, once.
  void startThreads();
  /// Called by each engine whenever it checks whether it must stop, from
  /// its own thread; \p First for the first engine, which runs on the
  /// calling thread.
  void poll(bool First) {
    auto Now = EngineOptions::Clock::now();
    if (First && Threads.empty() && Now - Begin >= How.HeadStart)
      startThreads();
    auto End = GraceEnd.load(std::memory_order_relaxed);
    if (End && Now.time_since_epoch().count() >= End)
      Opts.Stop->store(true);
  }
};

Error Portfolio::make(ArrayRef<EngineMaker> Makers) {
  for (unsigned I = 0, E = Makers.size(); I != E; ++I) {
    EngineOptions Own = Opts;
    if (E > 1)
      Own.OnPoll = [this, First = !I] { poll(First); };
    Expected<std::unique_ptr<Engine>> Made = Makers[I](Own);
    if (!Made)
      return Made.takeError();
    Engines.push_back(std::move(*Made));
  }
  return Error::success();
}

void Portfolio::run(unsigned I) {
  if (Opts.Stop->load())
    return;
  Expected<CheckResult> R = Engines[I]->check(Bound);
  // An engine that gave up gives its memory back while others still run.
  // The last one, or one that the time limit stopped, is left for the
  // process to end: freeing a solver's clauses would only delay the answer.
  bool OthersGoOn =
      ++Ended < Engines.size() && !Opts.Stop->load() && !Opts.isPastDeadline();
  if (OthersGoOn && R && R->Answer == CheckResult::Unknown)
    Engines[I].reset();
  std::lock_guard<std::mutex> Guard(Lock);
  if (!Winner && isAnswer(R)) {
    Winner = I;
    Opts.Stop->store(true);
  }
  if (!I && !How.Race && R && R->Answer == CheckResult::NoneUpToBound) {
    auto Now = EngineOptions::Clock::now();
    auto End = Now + std::max<EngineOptions::Clock::duration>((Now - Begin) / 4,
                                                              MinGrace);
    GraceEnd = End.time_since_epoch().count();
  }
  Results[I].emplace(std::move(R));
}

void Portfolio::startThreads() {
  unsigned NumThreads = std::min<unsigned>(Jobs, Engines.size());
  for (unsigned T = 1; T < NumThreads; ++T)
    Threads.emplace_back([this] { work(); });
}

Expected<CheckResult> Portfolio::check(unsigned Bound) {
  this->Bound = Bound;
  Results.clear();
  Results.resize(Engines.size());
  GraceEnd = 0;
  Winner.reset();
  Next = 1;
  Ended = 0;
  Begin = EngineOptions::Clock::now();
  unsigned Others = std::min<unsigned>(Jobs, Engines.size()) - 1;
  if (Others && How.IdleCores && How.IdleCores() >= Others)
    startThreads();
  run(0);
  if (Threads.empty() && !Opts.Stop->load())
    startThreads();
  work();
  for (std::thread &T : Threads)
    T.join();
  Threads.clear();

  std::optional<unsigned> Chosen = Winner;
  for (unsigned I = 0; !Chosen && I != Results.size(); ++I)
    if (Results[I] && *Results[I] &&
        (*Results[I])->Answer == CheckResult::NoneUpToBound)
      Chosen = I;
  // In a race, the engine that got furthest says why there is no answer,
  // the later of two that got as far: an earlier one may have given up on
  // what it was not made for.
  std::optional<unsigned> Furthest;
  for (unsigned I = 0; How.Race && !Chosen && I != Results.size(); ++I)
    if (Results[I] && *Results[I] &&
        (!Furthest || (*Results[I])->Depth >= (*Results[*Furthest])->Depth))
      Furthest = I;
  if (!Chosen)
    Chosen = Furthest;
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

unsigned norvex::mc::countIdleCores() {
  // The fourth field of /proc/loadavg is "runnable/all" threads.
  ErrorOr<std::unique_ptr<MemoryBuffer>> Load =
      MemoryBuffer::getFileAsStream("/proc/loadavg");
  if (!Load)
    return 0;
  SmallVector<StringRef, 5> Fields;
  SplitString((*Load)->getBuffer(), Fields);
  unsigned Runnable;
  if (Fields.size() < 4 ||
      Fields[3].split('/').first.getAsInteger(10, Runnable))
    return 0;
  unsigned Cores = std::thread::hardware_concurrency();
  return Cores > Runnable ? Cores - Runnable : 0;
}

Expected<std::unique_ptr<Engine>>
norvex::mc::createPortfolio(ArrayRef<EngineMaker> Makers, unsigned Jobs,
                            const EngineOptions &Opts, PortfolioOptions How) {
  auto P = std::make_unique<Portfolio>(Jobs, Opts, How);
  if (Error E = P->make(Makers))
    return E;
  return std::unique_ptr<Engine>(std::move(P));
}
