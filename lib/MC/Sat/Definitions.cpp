//===- Definitions.cpp - Fresh words that constraints fix -----------------===//
///
/// \file
/// The conjuncts of the constraints are walked through ANDs (and negated
/// ORs) of bits; an equality of a fresh word with a word that does not
/// read it is a definition, unless an earlier definition reads that fresh
/// word or the value reads a defined one.
///
//===----------------------------------------------------------------------===//

#include "Definitions.h"
#include "llvm/ADT/DenseSet.h"
#include "llvm/ADT/STLExtras.h"

using namespace llvm;
using namespace norvex::btor2;
using namespace norvex::mc;

namespace {

/// The fresh words in the cone of a word, or none if the cone is too large.
class ConeLeaves {
public:
  ConeLeaves(const WordGraph &G, unsigned MaxCone) : G(G), MaxCone(MaxCone) {}

  bool collect(WordRef Root, SmallVectorImpl<unsigned> &Leaves) {
    Seen.clear();
    SmallVector<unsigned, 32> Stack{WordGraph::getIndex(Root)};
    while (!Stack.empty()) {
      unsigned Index = Stack.pop_back_val();
      if (!Seen.insert(Index).second)
        continue;
      if (Seen.size() > MaxCone)
        return false;
      if (G.isConstant(WordRef(Index) << 1))
        continue;
      if (!G.getOperator(Index)) {
        Leaves.push_back(Index);
        continue;
      }
      for (WordRef A : G.getArgs(Index))
        Stack.push_back(WordGraph::getIndex(A));
    }
    return true;
  }

private:
  const WordGraph &G;
  unsigned MaxCone;
  DenseSet<unsigned> Seen;
};

} // namespace

SmallVector<Definition, 4>
norvex::mc::findDefinitions(WordGraph &G, ArrayRef<WordRef> Constraints,
                            function_ref<bool(unsigned Index)> MayDefine,
                            function_ref<bool(unsigned Index)> MayRead,
                            unsigned MaxCone) {
  SmallVector<Definition, 4> Found;
  // The defined words, and the fresh words the values read.
  DenseSet<unsigned> Defined, Read;
  ConeLeaves Cones(G, MaxCone);
  SmallVector<unsigned, 16> Leaves;
  auto Try = [&](WordRef X, WordRef E) {
    if (G.isConstant(X) || G.getOperator(WordGraph::getIndex(X)))
      return false;
    unsigned Index = WordGraph::getIndex(X);
    if (!MayDefine(Index) || Defined.count(Index) || Read.count(Index))
      return false;
    Leaves.clear();
    if (!Cones.collect(E, Leaves) || any_of(Leaves, [&](unsigned L) {
          return L == Index || Defined.count(L) || !MayRead(L);
        }))
      return false;
    // x = e and ~x = e both say what x is.
    Found.push_back(
        {WordRef(Index) << 1, WordGraph::isNegated(X) ? G.negate(E) : E});
    Defined.insert(Index);
    Read.insert(Leaves.begin(), Leaves.end());
    return true;
  };
  SmallVector<WordRef, 16> Work(Constraints.rbegin(), Constraints.rend());
  while (!Work.empty()) {
    WordRef C = Work.pop_back_val();
    if (G.isConstant(C))
      continue;
    unsigned Index = WordGraph::getIndex(C);
    const Node *N = G.getOperator(Index);
    bool Negated = WordGraph::isNegated(C);
    if (!N) {
      // The conjunct is the fresh bit itself or its negation.
      Try(C, G.makeConstant(APInt(1, 1)));
      continue;
    }
    SmallVector<WordRef, 3> Args(G.getArgs(Index));
    switch (N->Kind) {
    case Op::And:
      if (!Negated && N->Width == 1)
        Work.append({Args[1], Args[0]});
      break;
    case Op::Or:
      if (Negated && N->Width == 1)
        Work.append({Args[1] ^ 1, Args[0] ^ 1});
      break;
    case Op::Eq:
    case Op::Iff:
    case Op::Neq:
    case Op::Xor:
    case Op::Xnor: {
      bool SaysEqual =
          N->Kind == Op::Eq || N->Kind == Op::Iff || N->Kind == Op::Xnor;
      if ((N->Kind == Op::Xor || N->Kind == Op::Xnor) && N->Width != 1)
        break;
      // Two bits that differ are each the other's negation.
      bool Differ = SaysEqual == Negated;
      if (Differ && G.getWidth(Args[0]) != 1)
        break;
      auto Value = [&](WordRef E) { return Differ ? G.negate(E) : E; };
      if (!Try(Args[0], Value(Args[1])))
        Try(Args[1], Value(Args[0]));
      break;
    }
    default:
      break;
    }
  }
  return Found;
}
