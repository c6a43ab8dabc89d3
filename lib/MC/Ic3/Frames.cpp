//===- Frames.cpp - The frames of IC3 and their queries -------------------===//
///
/// \file
/// Main's queries on the frames. A query assumes the activation literals of
/// the frame (for level 0 its own alone: the reset cube), the constraint and
/// the cube's primed literals, whose failed assumptions give the smaller cube
/// that is still blocked; the cube's negation is a constraint of that solve
/// only, so that queries leave no variables or clauses behind. A cube that
/// meets the reset cube is never blocked: it would cut off an initial state.
/// Resets say nothing of free latches, so the reset cube holds more states
/// than the initial ones, which only makes the frames larger. Clauses move to
/// the next level while they stay blocked there; a level left empty makes two
/// equal frames, and the clauses above it are an inductive invariant.
///
//===----------------------------------------------------------------------===//

#include "Ic3Engine.h"
#include "llvm/ADT/STLExtras.h"
#include <algorithm>

using namespace llvm;
using namespace norvex::mc;

bool Ic3Engine::meetsReset(const Cube &C) const {
  for (unsigned L : C) {
    Reset R = BM.Latches[latchOf(L)].Reset;
    if ((R == Reset::One && isFalseIn(L)) ||
        (R == Reset::Zero && !isFalseIn(L)))
      return false;
  }
  return true;
}

void Ic3Engine::assumeFrame(unsigned Level,
                            SmallVectorImpl<int> &Assumptions) const {
  if (!Level) {
    Assumptions.push_back(Act[0]);
    return;
  }
  for (unsigned I = Level, E = Act.size(); I != E; ++I)
    Assumptions.push_back(Act[I]);
}

bool Ic3Engine::isBlocked(Cube &C, unsigned Level, Cube *Pred) {
  SmallVector<int, 32> Assumptions;
  assumeFrame(Level, Assumptions);
  Assumptions.push_back(Constraint);
  // Not in C, for this call only.
  SmallVector<int, 16> Clause;
  for (unsigned L : C)
    Clause.push_back(-mainLit(L));
  constrainNextSolve(Main->getSolver(), Clause);
  for (unsigned L : C)
    Assumptions.push_back(primedLit(L));
  int R = Main->solve(Assumptions);
  if (!R)
    return true;
  if (R == 10) {
    if (Pred)
      *Pred = liftState(&C);
    return false;
  }
  Cube Core;
  for (unsigned L : C)
    if (Main->getSolver().failed(primedLit(L)))
      Core.push_back(L);
  if (meetsReset(Core))
    for (unsigned L : C)
      if (!meetsReset(Cube{L})) {
        Core.push_back(L);
        std::sort(Core.begin(), Core.end());
        break;
      }
  C = std::move(Core);
  return true;
}

bool Ic3Engine::isExcluded(const Cube &C, unsigned Level) {
  SmallVector<int, 32> Assumptions;
  assumeFrame(Level, Assumptions);
  for (unsigned L : C)
    Assumptions.push_back(mainLit(L));
  return Main->solve(Assumptions) == 20;
}

void Ic3Engine::addClause(const Cube &C, unsigned Level) {
  // Drop the clauses at levels up to Level that the new one subsumes.
  for (unsigned I = 1; I <= Level; ++I)
    llvm::erase_if(Levels[I], [&](const Cube &D) {
      return std::includes(D.begin(), D.end(), C.begin(), C.end());
    });
  Levels[Level].push_back(C);
  bumpActivity(C);
  SmallVector<int, 16> Clause{-Act[Level]};
  for (unsigned L : C)
    Clause.push_back(-mainLit(L));
  addClauseTo(Main->getSolver(), Clause);
}

unsigned Ic3Engine::propagate() {
  for (unsigned I = 1; I < getTop(); ++I) {
    std::vector<Cube> Clauses = Levels[I];
    for (const Cube &C : Clauses) {
      if (!llvm::is_contained(Levels[I], C))
        continue;
      SmallVector<int, 32> Assumptions;
      assumeFrame(I, Assumptions);
      Assumptions.push_back(Constraint);
      for (unsigned L : C)
        Assumptions.push_back(primedLit(L));
      if (Main->solve(Assumptions) != 20)
        continue;
      llvm::erase_if(Levels[I], [&](const Cube &D) { return D == C; });
      addClause(C, I + 1);
    }
    if (Levels[I].empty())
      return I;
  }
  return 0;
}
