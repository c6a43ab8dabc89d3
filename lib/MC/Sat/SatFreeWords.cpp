//===- SatFreeWords.cpp - Words a query leaves to fresh bits -------------===//
///
/// \file
/// A word that takes every value whatever the rest of the run is, such as
/// an input read once or the exclusive or of one with anything else, can
/// stand as fresh bits in a query: the query is satisfiable exactly when it
/// is with the word's circuit, and a model of it gives the inputs below the
/// word from the word's value and from the other operands. So a bad property
/// that an input at the last step decides reaches the solver without the
/// circuit of the rest of the step. The words so replaced are the last
/// query's alone: the next frame reads them as circuits again.
///
//===----------------------------------------------------------------------===//

#include "SatBackend.h"
#include "norvex/btor2/Eval.h"
#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/DenseSet.h"
#include "llvm/ADT/STLExtras.h"
#include "llvm/ADT/STLFunctionalExtras.h"

using namespace llvm;
using namespace norvex::btor2;
using namespace norvex::mc;
using namespace norvex::mc::sat;

namespace {

/// Whether \p N takes every value as operand \p Position does, whatever its
/// other operands are.
bool takesEveryValue(const Node &N, unsigned Position) {
  switch (N.Kind) {
  case Op::Xor:
  case Op::Add:
  case Op::Sub:
  case Op::Eq:
  case Op::Neq:
    return true;
  case Op::Not:
  case Op::Neg:
  case Op::Slice:
    return Position == 0;
  default:
    return false;
  }
}

/// The words a query reaches that have no bits yet, operands first, with
/// their reads among them, and those that take every value.
struct QueryWords {
  std::vector<unsigned> Order;
  DenseMap<unsigned, unsigned> Uses, User;
  /// For a free word, the operand through which it takes every value, or
  /// NotThrough for a fresh word.
  DenseMap<unsigned, unsigned> FreeThrough;
  static constexpr unsigned NotThrough = ~0u;

  bool isFree(unsigned Index) const { return FreeThrough.count(Index); }
  /// Whether free word \p Index follows from its one user, which is free
  /// through it.
  bool followsUser(const WordGraph &Words, unsigned Index) const {
    auto It = User.find(Index);
    if (Uses.lookup(Index) != 1 || It == User.end() || !isFree(It->second))
      return false;
    unsigned Through = FreeThrough.lookup(It->second);
    return WordGraph::getIndex(Words.getArgs(It->second)[Through]) == Index;
  }
};

void collectWords(const WordGraph &Words, ArrayRef<WordRef> Roots,
                  function_ref<bool(WordRef)> Unblasted, QueryWords &Q) {
  SmallVector<std::pair<unsigned, bool>, 32> Stack;
  DenseSet<unsigned> Expanded;
  for (WordRef Root : Roots) {
    if (!Unblasted(Root))
      continue;
    ++Q.Uses[WordGraph::getIndex(Root)];
    Stack.push_back({WordGraph::getIndex(Root), false});
    while (!Stack.empty()) {
      auto [Index, Done] = Stack.pop_back_val();
      if (Done) {
        Q.Order.push_back(Index);
        continue;
      }
      if (!Expanded.insert(Index).second)
        continue;
      Stack.push_back({Index, true});
      for (WordRef A : Words.getArgs(Index)) {
        if (!Unblasted(A))
          continue;
        Q.User[WordGraph::getIndex(A)] = Index;
        ++Q.Uses[WordGraph::getIndex(A)];
        if (!Expanded.count(WordGraph::getIndex(A)))
          Stack.push_back({WordGraph::getIndex(A), false});
      }
    }
  }
}

void findFreeWords(const WordGraph &Words, function_ref<bool(unsigned)> IsFresh,
                   QueryWords &Q) {
  for (unsigned Index : Q.Order) {
    const Node *Operator = Words.getOperator(Index);
    if (!Operator) {
      if (IsFresh(Index))
        Q.FreeThrough[Index] = QueryWords::NotThrough;
      continue;
    }
    for (auto [Position, A] : enumerate(Words.getArgs(Index))) {
      unsigned Arg = WordGraph::getIndex(A);
      if (Q.isFree(Arg) && Q.Uses[Arg] == 1 &&
          takesEveryValue(*Operator, Position)) {
        Q.FreeThrough[Index] = Position;
        break;
      }
    }
  }
}

} // namespace

Expected<Lit> SatBackend::getAnyBadToSolve(unsigned Frame) {
  forgetQuery();
  // Arrays leave reads to later rounds of the same solve, which could read
  // a word given up here.
  if (!Settings.Words.FreeWords || M.hasArrays())
    return getAnyBad(Frame);
  Blasted.resize(Words.getNumWords());
  ArrayRef<WordRef> Roots = Frames[Frame].Bads;
  QueryWords Q;
  collectWords(
      Words, Roots,
      [&](WordRef W) {
        return !Blasted.isBlasted(WordGraph::getIndex(W)) &&
               !Words.isConstant(W);
      },
      Q);
  findFreeWords(
      Words,
      [&](unsigned Index) {
        return !Placeholders.count(Index) && !Arrays.getQuery(Index);
      },
      Q);

  // What the query needs, users first: no operand of a free word that gets
  // fresh bits, nor a word that follows from its user.
  DenseSet<unsigned> Needed;
  for (WordRef Root : Roots)
    Needed.insert(WordGraph::getIndex(Root));
  auto GetsBits = [&](unsigned Index) {
    return Q.isFree(Index) && Words.getOperator(Index) &&
           !Q.followsUser(Words, Index);
  };
  for (unsigned Index : reverse(Q.Order))
    if (Needed.count(Index) && !GetsBits(Index))
      for (WordRef A : Words.getArgs(Index))
        Needed.insert(WordGraph::getIndex(A));

  // The bits of the query: fresh bits for such a free word, bits of their
  // own for the words above one, and every other word's own bits.
  DenseMap<unsigned, Bits> Local;
  auto ArgBits = [&](WordRef A) {
    auto It = Local.find(WordGraph::getIndex(A));
    if (It == Local.end())
      return bitsOf(A);
    Bits B = It->second;
    if (WordGraph::isNegated(A))
      for (AigLit &L : B)
        L = Aig::negate(L);
    return B;
  };
  for (unsigned Index : Q.Order) {
    if (!Needed.count(Index))
      continue;
    if (GetsBits(Index)) {
      Bits Fresh;
      for (unsigned I = 0, E = Words.getWidth(WordRef(Index) << 1); I != E; ++I)
        Fresh.push_back(G.makeInput());
      Free.ByIndex[Index] = {FreeWords::NoUser, 0, unsigned(Free.Bits.size())};
      Free.Bits.insert(Free.Bits.end(), Fresh.begin(), Fresh.end());
      Local[Index] = std::move(Fresh);
      for (unsigned Below = Index;
           Q.FreeThrough[Below] != QueryWords::NotThrough;) {
        unsigned Through = Q.FreeThrough[Below];
        unsigned Arg = WordGraph::getIndex(Words.getArgs(Below)[Through]);
        Free.ByIndex[Arg] = {Below, Through, 0};
        Below = Arg;
      }
      continue;
    }
    const Node *Operator = Words.getOperator(Index);
    if (!Operator || none_of(Words.getArgs(Index), [&](WordRef A) {
          return Local.count(WordGraph::getIndex(A));
        }))
      continue;
    SmallVector<Bits, 3> Args;
    for (WordRef A : Words.getArgs(Index))
      Args.push_back(ArgBits(A));
    Bits Out = blastOperator(*Operator, Args);
    if (Settings.Words.KnownBitsInCircuits)
      setKnownBits(WordRef(Index) << 1, Out);
    Local[Index] = std::move(Out);
  }
  QueryFrame = Frame;
  for (WordRef Root : Roots)
    QueryBads.push_back(ArgBits(Root)[0]);
  return toLit(G.makeOrAll(QueryBads));
}
