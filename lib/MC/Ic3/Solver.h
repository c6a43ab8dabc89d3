//===- Solver.h - IC3's CaDiCaL instances -----------------------*- C++ -*-===//
///
/// \file
/// A CaDiCaL instance of IC3 on the shared encoder, with both halves of every
/// node (so that a model gives each encoded node its value), no multiplexer
/// clauses, and each node numbered after its operands
/// (CnfEncoder::Options::OperandsFirst): numbered the other way, the same
/// clauses lead CaDiCaL to other invariants, and some searches take half as
/// long again. It adds what IC3 needs around the solver: the time limit of each
/// solve, giving up for good once a solve runs out of time or the engine must
/// stop, and a count of solves. IC3 adds its clauses and reads models and
/// failed assumptions through getSolver.
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_MC_IC3_SOLVER_H
#define NORVEX_MC_IC3_SOLVER_H

#include "Sat/CallLimit.h"
#include "Sat/CnfEncoder.h"
#include "norvex/mc/EngineOptions.h"
#include "llvm/ADT/ArrayRef.h"
#include <cadical.hpp>

namespace norvex {
namespace mc {

/// A solver holding the cones of some edges of one graph.
class AigSolver : public CnfEncoder {
public:
  /// A solver for the edges of \p G, which must outlive it, under the
  /// limits of \p Opts. Once the engine must stop, encoding ends too.
  AigSolver(const Aig &G, const EngineOptions &Opts);
  AigSolver(const AigSolver &) = delete;
  AigSolver &operator=(const AigSolver &) = delete;

  /// 10 for sat, 20 for unsat, 0 when the time limit ran out or the
  /// engine must stop. After a 0, every call answers 0 at once: the engine
  /// is giving up, and need not wait for the limit of each query left.
  int solve(llvm::ArrayRef<int> Assumptions);
  /// Whether a call has answered 0.
  bool hasGivenUp() const { return GaveUp; }
  /// The solves made.
  unsigned getNumSolves() const { return NumSolves; }

private:
  EngineOptions Opts;
  CallLimit Timer;
  bool GaveUp = false;
  unsigned NumSolves = 0;
};

/// Adds clause \p Lits to \p S.
inline void addClauseTo(CaDiCaL::Solver &S, llvm::ArrayRef<int> Lits) {
  for (int L : Lits)
    S.add(L);
  S.add(0);
}

/// Makes \p Lits a clause of the next solve of \p S only.
inline void constrainNextSolve(CaDiCaL::Solver &S, llvm::ArrayRef<int> Lits) {
  for (int L : Lits)
    S.constrain(L);
  S.constrain(0);
}

} // namespace mc
} // namespace norvex

#endif // NORVEX_MC_IC3_SOLVER_H
