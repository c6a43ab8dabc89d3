//===- Lift.cpp - Lifting a state into a cube in IC3 ----------------------===//
///
/// \file
/// A state that Main found is lifted into a cube by the second instance,
/// Lift: the latch literals that, with the same inputs, still force the
/// constraint and the successor cube (or the bad property). Lift is asked
/// whether the state, the inputs and the negation of what must follow can
/// hold together; the failed latch assumptions of the answer no are the
/// cube. Without that answer, or with Ic3Options::Lift off, the cube is the
/// whole state. With Ic3Options::TernaryLift the cube is found by ternary
/// simulation instead: the state and inputs are simulated once, then each
/// latch in turn is made unknown, the change propagated through the nodes
/// that read it, and kept when the constraint and what must follow still
/// have their values, undone otherwise.
///
//===----------------------------------------------------------------------===//

#include "Ic3Engine.h"
#include <queue>

using namespace llvm;
using namespace norvex::mc;

Cube Ic3Engine::liftState(const Cube *Target) {
  Cube State;
  for (unsigned I = 0, E = BM.Latches.size(); I != E; ++I)
    State.push_back(2 * I + (Main->getSolver().val(Current[I]) > 0 ? 0 : 1));
  if (!Techniques.Lift)
    return State;
  if (Techniques.TernaryLift)
    return liftByTernary(State, Target);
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

bool Ic3Engine::makeUnknown(unsigned Var) {
  SmallVector<std::pair<unsigned, uint8_t>, 32> Undo;
  std::priority_queue<unsigned, std::vector<unsigned>, std::greater<unsigned>>
      Pending;
  auto Change = [&](unsigned V) {
    Undo.push_back({V, Ternary[V]});
    Ternary[V] = TernaryX;
    for (unsigned F : Fanouts[V])
      Pending.push(F);
    return !IsTarget[V];
  };
  bool Holds = Change(Var);
  // Nodes come after their operands: in index order, each is computed once
  // its operands are final.
  while (Holds && !Pending.empty()) {
    unsigned V = Pending.top();
    Pending.pop();
    while (!Pending.empty() && Pending.top() == V)
      Pending.pop();
    if (Ternary[V] == TernaryX)
      continue;
    uint8_t A = ternaryOf(BM.G.getLeft(V)), B = ternaryOf(BM.G.getRight(V));
    if (A == 0 || B == 0 || (A == 1 && B == 1))
      continue;
    Holds = Change(V);
  }
  if (!Holds)
    for (auto [V, Old] : llvm::reverse(Undo))
      Ternary[V] = Old;
  return Holds;
}

Cube Ic3Engine::liftByTernary(const Cube &State, const Cube *Target) {
  const Aig &G = BM.G;
  unsigned N = G.getNumNodes();
  if (Fanouts.size() != N) {
    Fanouts.assign(N, {});
    for (unsigned V = 1; V != N; ++V)
      if (!G.isInput(V)) {
        Fanouts[Aig::getVar(G.getLeft(V))].push_back(V);
        Fanouts[Aig::getVar(G.getRight(V))].push_back(V);
      }
  }
  Ternary.assign(N, TernaryX);
  Ternary[0] = 0;
  for (AigLit In : BM.Inputs)
    if (int L = Main->getLit(In))
      Ternary[Aig::getVar(In)] =
          uint8_t((Main->getSolver().val(L) > 0) != Aig::isNegated(In));
  for (unsigned L : State)
    Ternary[Aig::getVar(BM.Latches[latchOf(L)].Current)] = uint8_t(
        !isFalseIn(L) != Aig::isNegated(BM.Latches[latchOf(L)].Current));
  for (unsigned V = 1; V != N; ++V)
    if (!G.isInput(V)) {
      uint8_t A = ternaryOf(G.getLeft(V)), B = ternaryOf(G.getRight(V));
      Ternary[V] = A == 0 || B == 0 ? 0 : A == 1 && B == 1 ? 1 : TernaryX;
    }
  // The constraint must hold, and the target literals or the bad property.
  SmallVector<std::pair<AigLit, uint8_t>, 16> Targets{{BM.Constraint, 1}};
  if (Target)
    for (unsigned L : *Target)
      Targets.push_back({BM.Latches[latchOf(L)].Next, uint8_t(!isFalseIn(L))});
  else
    Targets.push_back({AnyBad, 1});
  IsTarget.assign(N, false);
  for (auto [T, Value] : Targets) {
    if (ternaryOf(T) != Value)
      return State;
    IsTarget[Aig::getVar(T)] = true;
  }
  Cube Lifted;
  for (unsigned L : State)
    if (!makeUnknown(Aig::getVar(BM.Latches[latchOf(L)].Current)))
      Lifted.push_back(L);
  return Lifted;
}
