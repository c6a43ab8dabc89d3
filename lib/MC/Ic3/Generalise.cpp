//===- Generalise.cpp - Generalising a blocked cube in IC3 ----------------===//
///
/// \file
/// A blocked cube is generalised by dropping its literals one at a time,
/// each drop kept if the smaller cube is still blocked relative to the frame
/// below, and shrunk again by the core of that query. The literals of the
/// latches that the fewest recent clauses hold are tried first
/// (Ic3Options::Activity), so that the latches the frames are made of stay.
/// A state that reaches the smaller cube is a counterexample to
/// generalisation: up to Ic3Options::CtgTries of them are generalised (with
/// none of their own) and blocked one level down, when they are not reached
/// themselves, before the drop is tried again.
///
//===----------------------------------------------------------------------===//

#include "Ic3Engine.h"
#include "llvm/ADT/STLExtras.h"
#include <algorithm>

using namespace llvm;
using namespace norvex::mc;

void Ic3Engine::bumpActivity(const Cube &C) {
  for (unsigned L : C)
    Activity[latchOf(L)] += ActivityStep;
  // Older clauses count less: each new one counts a little more.
  ActivityStep *= 1.05;
  if (ActivityStep < 1e100)
    return;
  for (double &A : Activity)
    A *= 1e-100;
  ActivityStep *= 1e-100;
}

bool Ic3Engine::blockCtg(Cube Ctg, unsigned Level) {
  if (!isBlocked(Ctg, Level - 1))
    return false;
  generalise(Ctg, Level, /*Ctgs=*/false);
  unsigned At = Level;
  while (Techniques.Push && At < getTop() && isBlocked(Ctg, At))
    ++At;
  addClause(Ctg, At);
  return true;
}

bool Ic3Engine::isBlockedAfterCtgs(Cube &C, unsigned Level, bool Ctgs) {
  for (unsigned Try = 0;; ++Try) {
    Cube Pred;
    if (isBlocked(C, Level - 1, &Pred))
      return true;
    if (!Ctgs || Try >= Techniques.CtgTries || Level < 2 || hasGivenUp() ||
        meetsReset(Pred) || !blockCtg(std::move(Pred), Level - 1))
      return false;
  }
}

void Ic3Engine::generalise(Cube &C, unsigned Level, bool Ctgs) {
  if (!Techniques.Generalise)
    return;
  Cube Order = C;
  if (Techniques.Activity)
    llvm::stable_sort(Order, [&](unsigned A, unsigned B) {
      return Activity[latchOf(A)] < Activity[latchOf(B)];
    });
  for (unsigned L : Order) {
    if (C.size() <= 1)
      break;
    auto It = std::lower_bound(C.begin(), C.end(), L);
    if (It == C.end() || *It != L)
      continue;
    Cube Smaller = C;
    Smaller.erase(Smaller.begin() + (It - C.begin()));
    if (!meetsReset(Smaller) && isBlockedAfterCtgs(Smaller, Level, Ctgs))
      C = std::move(Smaller);
  }
}
