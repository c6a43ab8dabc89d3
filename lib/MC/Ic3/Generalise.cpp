//===- Generalise.cpp - Generalising a blocked cube in IC3 ----------------===//
///
/// \file
/// A blocked cube is generalised by dropping its literals one at a time,
/// each drop kept if the smaller cube is still blocked relative to the frame
/// below, and shrunk again by the core of that query. A state that reaches
/// the smaller cube is a counterexample to generalisation: up to
/// Ic3Options::CtgTries of them per literal are blocked one level down, when
/// they are not reached themselves, before the drop is tried again.
///
//===----------------------------------------------------------------------===//

#include "Ic3Engine.h"
#include <algorithm>

using namespace llvm;
using namespace norvex::mc;

void Ic3Engine::generalise(Cube &C, unsigned Level) {
  if (!Techniques.Generalise)
    return;
  for (unsigned I = 0; I < C.size() && C.size() > 1;) {
    Cube Smaller = C;
    Smaller.erase(Smaller.begin() + I);
    if (meetsReset(Smaller)) {
      ++I;
      continue;
    }
    bool Blocked = false;
    for (unsigned Try = 0;; ++Try) {
      Cube Pred;
      if (isBlocked(Smaller, Level - 1, &Pred)) {
        Blocked = true;
        break;
      }
      // A counterexample to generalisation: a state of frame Level-1 that
      // reaches the smaller cube. Block it one level down when it is not
      // reached itself, and try again.
      if (Try >= Techniques.CtgTries || Level < 2 || meetsReset(Pred))
        break;
      Cube Ctg = Pred;
      if (!isBlocked(Ctg, Level - 2))
        break;
      unsigned At = Level - 1;
      while (Techniques.Push && At < getTop() && isBlocked(Ctg, At))
        ++At;
      addClause(Ctg, At);
    }
    if (!Blocked) {
      ++I;
      continue;
    }
    // The core may have dropped literals before position I too.
    unsigned Kept = 0;
    for (unsigned J = 0; J < I && J < C.size(); ++J)
      Kept += std::binary_search(Smaller.begin(), Smaller.end(), C[J]);
    C = std::move(Smaller);
    I = Kept;
  }
}
