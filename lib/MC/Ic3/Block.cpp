//===- Block.cpp - Blocking a bad state in IC3 ----------------------------===//
///
/// \file
/// A bad state found at the top frame is blocked through proof obligations:
/// a cube, the level to block it at and its distance from the bad state,
/// lowest level first. A cube not blocked relative to the frame below gets
/// its lifted predecessor as an obligation one level down; a blocked one is
/// generalised and stored at the highest level it is blocked at; below the
/// top level, its cube is then an obligation one level up
/// (Ic3Options::Requeue), as long as a run through it stays within the
/// bound, so that the states that lead to a bad one are blocked in more
/// frames than the one they were found for. An obligation that reaches
/// level 0, or a cube that meets the reset cube, is the start of a
/// counterexample.
///
//===----------------------------------------------------------------------===//

#include "Ic3Engine.h"
#include <set>

using namespace llvm;
using namespace norvex::mc;

namespace {

/// A cube to block at a level, and how many steps its states are from a
/// bad state.
struct Obligation {
  unsigned Level;
  unsigned Depth;
  Cube C;
  bool operator<(const Obligation &O) const {
    if (Level != O.Level)
      return Level < O.Level;
    if (Depth != O.Depth)
      return Depth < O.Depth;
    return C < O.C;
  }
};

} // namespace

bool Ic3Engine::block(Cube BadCube, unsigned &CexDepth) {
  std::set<Obligation> Queue;
  Queue.insert({getTop(), 0, std::move(BadCube)});
  while (!Queue.empty()) {
    if (hasGivenUp())
      return true;
    Obligation O = *Queue.begin();
    Queue.erase(Queue.begin());
    // A cube that meets the reset cube and is forced towards a bad state
    // holds an initial state of a counterexample.
    CexDepth = O.Depth;
    if (!O.Level || meetsReset(O.C))
      return false;
    if (isExcluded(O.C, O.Level))
      continue;
    Cube C = O.C, Pred;
    if (!isBlocked(C, O.Level - 1, &Pred)) {
      CexDepth = O.Depth + 1;
      if (O.Level == 1)
        return false;
      Queue.insert({O.Level - 1, O.Depth + 1, std::move(Pred)});
      Queue.insert(std::move(O));
      continue;
    }
    generalise(C, O.Level);
    unsigned At = O.Level;
    while (Techniques.Push && At < getTop() && isBlocked(C, At))
      ++At;
    addClause(C, At);
    // A run through the cube one level up is at most At + 1 + Depth long.
    if (Techniques.Requeue && At < getTop() && At + 1 + O.Depth <= FrameBound)
      Queue.insert({At + 1, O.Depth, std::move(O.C)});
  }
  return true;
}
