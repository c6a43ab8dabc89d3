//===- Lift.cpp - Lifting a state into a cube in IC3 ----------------------===//
///
/// \file
/// A state that Main found is lifted into a cube by the second instance,
/// Lift: the latch literals that, with the same inputs, still force the
/// constraint and the successor cube (or the bad property). Lift is asked
/// whether the state, the inputs and the negation of what must follow can
/// hold together; the failed latch assumptions of the answer no are the
/// cube. Without that answer, or with Ic3Options::Lift off, the cube is the
/// whole state.
///
//===----------------------------------------------------------------------===//

#include "Ic3Engine.h"

using namespace llvm;
using namespace norvex::mc;

Cube Ic3Engine::liftState(const Cube *Target) {
  Cube State;
  for (unsigned I = 0, E = BM.Latches.size(); I != E; ++I)
    State.push_back(2 * I + (Main->getSolver().val(Current[I]) > 0 ? 0 : 1));
  if (!Techniques.Lift)
    return State;
  SmallVector<int, 32> Assumptions;
  for (AigLit In : BM.Inputs) {
    int L = Main->getLit(In), K = Lift->getLit(In);
    if (L && K)
      Assumptions.push_back(Main->getSolver().val(L) > 0 ? K : -K);
  }
  // The constraint fails or the target does, for this call only.
  SmallVector<int, 16> Clause{-Lift->encode(BM.Constraint)};
  if (Target)
    for (unsigned L : *Target) {
      int N = Lift->encode(BM.Latches[latchOf(L)].Next);
      Clause.push_back(isFalseIn(L) ? N : -N);
    }
  else
    Clause.push_back(-Lift->encode(AnyBad));
  constrainNextSolve(Lift->getSolver(), Clause);
  for (unsigned L : State)
    Assumptions.push_back(isFalseIn(L) ? -LiftCurrent[latchOf(L)]
                                       : LiftCurrent[latchOf(L)]);
  int R = Lift->solve(Assumptions);
  Cube Lifted;
  for (unsigned L : State)
    if (R != 20 ||
        Lift->getSolver().failed(isFalseIn(L) ? -LiftCurrent[latchOf(L)]
                                              : LiftCurrent[latchOf(L)]))
      Lifted.push_back(L);
  return Lifted;
}
