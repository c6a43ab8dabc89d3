//===- Portfolio.h - Engines side by side -----------------------*- C++ -*-===//
///
/// \file
/// A portfolio runs several engines on one model at once, each in a thread
/// of its own, and answers with the first of them to answer.
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_MC_PORTFOLIO_H
#define NORVEX_MC_PORTFOLIO_H

#include "norvex/mc/Engine.h"
#include "llvm/ADT/ArrayRef.h"
#include <chrono>
#include <functional>
#include <memory>

namespace norvex {
namespace mc {

/// Makes one engine of a portfolio, with the options the portfolio gives it.
using EngineMaker = std::function<llvm::Expected<std::unique_ptr<Engine>>(
    const EngineOptions &)>;

/// The cores of this machine that run no thread now, as the kernel counts
/// the threads that are runnable (this one among them); 0 where it does not
/// say.
unsigned countIdleCores();

/// How the engines of a portfolio divide the work.
struct PortfolioOptions {
  /// How long the first engine runs alone, unless IdleCores counts a core
  /// for each of the others that would start.
  std::chrono::milliseconds HeadStart{50};
  /// Counts the idle cores when a check starts; where there is one for each
  /// engine that would wait for the head start, every engine starts at once.
  /// Null, the default: the head start always holds, as the others slow a
  /// short proof of the first by more than they gain (docs/prove.md).
  std::function<unsigned()> IdleCores;
  /// The engines ask one question in different ways (bounded model checking
  /// on different circuits), so that reaching the bound is an answer too:
  /// it wins like a counterexample, with no grace for the others. Without
  /// an answer, the Unknown of the engine that got furthest is the answer,
  /// the later engine's of two that got as far.
  bool Race = false;
  /// In the portfolio of --prove: k-induction takes the base case from the
  /// bounded model checking beside it while that runs and is ahead, rather
  /// than unrolling from the initial states a second time.
  bool ShareBaseCase = true;
};

/// Creates a portfolio of the engines \p Makers make, at least one, run side
/// by side on one model, at most \p Jobs at once, in the order given. Each
/// is made with \p Opts and a stop flag they share (Opts.Stop, or a new
/// one). The first engine starts alone, unless How.IdleCores counts a core
/// idle for each of the others; the others start once it has run for the
/// head start or has ended. The first counterexample or proof
/// wins and stops the others; an engine that gives up while others still
/// run is destroyed, its answer kept. Once the first engine has reached the
/// bound, the others are stopped after a quarter of its time, or half a second.
/// Without an answer, the answer is NoneUpToBound when an engine reached the
/// bound, else the first engine's answer or error.
llvm::Expected<std::unique_ptr<Engine>>
createPortfolio(llvm::ArrayRef<EngineMaker> Makers, unsigned Jobs,
                const EngineOptions &Opts, PortfolioOptions How = {});

} // namespace mc
} // namespace norvex

#endif // NORVEX_MC_PORTFOLIO_H
