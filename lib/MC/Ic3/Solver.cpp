//===- Solver.cpp - IC3's CaDiCaL instances -------------------------------===//
///
/// \file
/// A large cone takes long enough to encode that another engine may have
/// answered meanwhile, so the encoder asks the engine's stop as it goes;
/// once the engine must stop no solve is made again, and what was left out
/// never reaches a solve.
///
//===----------------------------------------------------------------------===//

#include "Solver.h"

using namespace llvm;
using namespace norvex::mc;

namespace {

/// The encoder's options of an AigSolver whose engine's options are
/// \p Opts.
CnfEncoder::Options makeOptions(const EngineOptions *Opts) {
  CnfEncoder::Options Cnf(/*Polarity=*/false, /*IteClauses=*/false);
  Cnf.OperandsFirst = true;
  Cnf.ShouldStop = [Opts] { return Opts->mustStop(); };
  return Cnf;
}

} // namespace

AigSolver::AigSolver(const Aig &G, const EngineOptions &Opts)
    : CnfEncoder(G, makeOptions(&this->Opts),
                 [](CaDiCaL::Solver &S) { S.set("profile", 0); }),
      Opts(Opts), Timer(Opts) {
  Timer.connect(getSolver(), Opts);
}

int AigSolver::solve(ArrayRef<int> Assumptions) {
  CaDiCaL::Solver &S = getSolver();
  if (GaveUp || Opts.mustStop()) {
    S.reset_constraint();
    GaveUp = true;
    return 0;
  }
  for (int A : Assumptions)
    S.assume(A);
  Timer.start(Opts);
  ++NumSolves;
  int R = S.solve();
  GaveUp = !R;
  return R;
}
