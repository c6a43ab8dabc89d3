//===- Check.h - One check of a model, as configured -----------*- C++ -*-===//
///
/// \file
/// The configuration of a check (the algorithm, the bound's companions, the
/// jobs, the solver, the limits and each engine's own options) and the one
/// factory that makes the engine it asks for: which algorithm --prove
/// means, how many threads a portfolio gets, which engines race, and on
/// which backends each runs are decided here, not in the tool.
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_MC_CHECK_H
#define NORVEX_MC_CHECK_H

#include "norvex/btor2/Model.h"
#include "norvex/mc/Algorithm.h"
#include "norvex/mc/Backend.h"
#include "norvex/mc/BackendFactory.h"
#include "norvex/mc/Engine.h"
#include "norvex/mc/EngineOptions.h"
#include "norvex/mc/Ic3.h"
#include "norvex/mc/Memories.h"
#include "norvex/mc/Portfolio.h"
#include "llvm/Support/Error.h"
#include <chrono>
#include <functional>
#include <memory>

namespace norvex {
namespace mc {

/// The solvers an algorithm runs on.
enum class SolverKind {
  /// Word-level folding, bit-blasting and CaDiCaL.
  Sat,
  /// Z3's SMT core.
  Z3,
};

/// How bounded model checking races two circuits of products.
struct RaceOptions {
  /// The most AND nodes of the plain circuits' graph; past it they give up.
  unsigned MaxNodes = 16384;
  /// How long the plain circuits run alone.
  std::chrono::milliseconds HeadStart{20};
};

/// What one check runs.
struct CheckConfig {
  Algorithm Algo = Algorithm::Bmc;
  /// Also try to prove: bounded model checking becomes the portfolio, or
  /// k-induction with one job.
  bool Prove = false;
  /// The threads of a portfolio; 0 for one per core. At most one per member.
  unsigned Jobs = 0;
  SolverKind Solver = SolverKind::Sat;
  /// The limits and the report of each step, for every engine.
  EngineOptions Limits;
  /// The bit-level backends' own options.
  SatOptions Sat;
  /// k-induction's own options.
  KInductionOptions KInduction;
  /// The Z3 backends' own options.
  Z3Options Z3;
  RaceOptions Race;
  /// How the portfolio of --prove starts its engines.
  PortfolioOptions Portfolio;
  /// IC3's techniques.
  Ic3Options Ic3;
  /// Which engines prove over abstracted memories.
  MemoryOptions Memories;
  /// Makes a Z3 backend, where the tool links Z3; needed for Solver::Z3.
  std::function<llvm::Expected<std::unique_ptr<Backend>>(
      const btor2::Model &, Start, const EngineOptions &, const Z3Options &)>
      MakeZ3Backend;
  /// Makes bounded model checking on Z3 alone, where the tool links Z3, with
  /// the options of the Z3 backend and of the bit-level one it may turn to.
  std::function<llvm::Expected<std::unique_ptr<Engine>>(
      const btor2::Model &, const EngineOptions &, const Z3Options &,
      const SatOptions &)>
      MakeZ3Bmc;
};

/// Returns the algorithm that \p C runs: --prove turns bounded model
/// checking into the portfolio, or into k-induction with one job.
Algorithm getAlgorithm(const CheckConfig &C);

/// Returns the threads a portfolio of \p C gets: Jobs, or one per core, at
/// least one and at most one per member.
unsigned getJobs(const CheckConfig &C);

/// Returns true when the algorithm of \p C may prove.
inline bool mayProve(const CheckConfig &C) {
  return getAlgorithm(C) != Algorithm::Bmc;
}

/// Makes the backends of \p Kind for \p M with \p Opts and, for the
/// bit-level solver, \p Settings.
BackendFactory makeBackends(const btor2::Model &M, SolverKind Kind,
                            const CheckConfig &C, const EngineOptions &Opts,
                            SatOptions Settings);

/// Creates the engine that \p C asks for on \p M, which outlives it.
llvm::Expected<std::unique_ptr<Engine>> createEngine(const btor2::Model &M,
                                                     const CheckConfig &C);

} // namespace mc
} // namespace norvex

#endif // NORVEX_MC_CHECK_H
