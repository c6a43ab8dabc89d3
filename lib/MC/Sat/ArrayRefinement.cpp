//===- ArrayRefinement.cpp - The lemmas that models of arrays break ------===//
///
/// \file
/// After each model: the reads of a base at equal indices whose elements
/// differ, the equalities of arrays compared on demand that the model has
/// true on arrays apart, and the pending reads whose element the model gets
/// wrong are made to hold by lemmas, and the solve is repeated (see
/// ArrayEliminator.h).
///
//===----------------------------------------------------------------------===//

#include "ArrayEliminator.h"
#include "RunValues.h"
#include "llvm/ADT/STLExtras.h"
#include <optional>

using namespace llvm;
using namespace norvex::btor2;
using namespace norvex::mc;
using namespace norvex::mc::sat;

void ArrayEliminator::makePendingRead(unsigned Read) {
  PendingReads[Read].Made = true;
  unsigned Term = PendingReads[Read].Term;
  Bits Index = PendingReads[Read].Index;
  Bits Element = PendingReads[Read].Element;
  // An array of few cells is read through its cells, which every later
  // read of the term shares.
  if (hasCells(Terms[Term].IndexWidth, Terms[Term].ElementWidth)) {
    Lemmas.push_back(equalBits(Element, readCells(Term, Index)));
    return;
  }
  APInt At = Values.valueOf(Index);
  // The terms down the arms that the model chooses, to the write that it
  // finds the element at, each a choice whose other arm is the write's
  // element or a read of the ite's other arm; below them, a read of what
  // is left.
  struct Choice {
    AigLit Condition;
    Bits Other;
    bool PathIfTrue;
  };
  SmallVector<Choice, 8> Path;
  Bits Value;
  while (true) {
    const ArrayTerm &T = Terms[Term];
    auto Pending = PendingReadOf.find({Term, Index});
    if (!isComposite(T) || !T.Cells.empty() ||
        (!Path.empty() && Pending != PendingReadOf.end())) {
      Value = readLater(Term, Index);
      break;
    }
    blastTerm(Term);
    unsigned Write = Term;
    bool Chosen = true;
    if (isGuardedWrite(Terms, Terms[Term], Write, Chosen) ||
        Terms[Term].Kind == ArrayTerm::Write) {
      // A read of a write, or of an ite between a write and the term it
      // writes to: the element where the write hits, the term below
      // elsewhere.
      AigLit Enable = Aig::True;
      bool Enabled = true;
      if (Write != Term) {
        blastTerm(Write);
        Enable = Aig::negateIf(Terms[Term].Condition, !Chosen);
        Enabled = Values.wordValue(Terms[Term].ConditionWord).isOne() == Chosen;
      }
      const ArrayTerm &W = Terms[Write];
      Path.push_back({G.makeAnd(Enable, equalBits(W.Index, Index)), W.Element,
                      /*PathIfTrue=*/false});
      Term = W.Left;
      if (Enabled && Values.wordValue(W.IndexWord) == At) {
        Value = readLater(Term, Index);
        break;
      }
      continue;
    }
    bool Then = Values.wordValue(Terms[Term].ConditionWord).isOne();
    unsigned Left = Terms[Term].Left, Right = Terms[Term].Right;
    AigLit C = Terms[Term].Condition;
    Path.push_back({C, readLater(Then ? Right : Left, Index), Then});
    Term = Then ? Left : Right;
  }
  for (const Choice &Step : reverse(Path))
    for (unsigned I = 0, E = Value.size(); I != E; ++I)
      Value[I] = Step.PathIfTrue
                     ? G.makeIte(Step.Condition, Value[I], Step.Other[I])
                     : G.makeIte(Step.Condition, Step.Other[I], Value[I]);
  Lemmas.push_back(equalBits(Element, Value));
}

void ArrayEliminator::readThroughCells() {
  for (unsigned Read = 0, E = PendingReads.size(); Read != E; ++Read)
    if (!PendingReads[Read].Made &&
        !Terms[PendingReads[Read].Term].Cells.empty())
      makePendingRead(Read);
}

bool ArrayEliminator::refineWrites() {
  bool Refined = false;
  for (unsigned Read = 0, E = PendingReads.size(); Read != E; ++Read) {
    const PendingRead &P = PendingReads[Read];
    // A read made since the model waits for the next one.
    if (P.Made || Aig::getVar(P.Element.front()) >= Values.getNodesAtModel())
      continue;
    APInt At = Values.valueOf(P.Index);
    if (Values.termValue(P.Term).read(At) == Values.valueOf(P.Element))
      continue;
    Refined = true;
    makePendingRead(Read);
  }
  return Refined;
}

void ArrayEliminator::prepare() {
  blastComparedTerms();
  if (DeferWrites)
    readThroughCells();
}

bool ArrayEliminator::refine() {
  bool Refined = LazyReads && refineReads();
  Refined |= refineComparisons();
  Refined |= DeferWrites && refineWrites();
  return Refined;
}

Bits ArrayEliminator::restOf(unsigned Term) {
  ArrayTerm &T = Terms[Term];
  switch (T.Kind) {
  case ArrayTerm::Base:
    if (T.Rest.empty())
      for (unsigned I = 0; I != T.ElementWidth; ++I)
        T.Rest.push_back(G.makeInput());
    return T.Rest;
  case ArrayTerm::Constant:
    return T.Element;
  case ArrayTerm::Write:
    return restOf(T.Left);
  case ArrayTerm::Ite: {
    blastTerm(Term);
    AigLit C = Terms[Term].Condition;
    unsigned Left = T.Left, Right = T.Right;
    Bits Then = restOf(Left), Else = restOf(Right), Out;
    for (unsigned I = 0, E = Then.size(); I != E; ++I)
      Out.push_back(G.makeIte(C, Then[I], Else[I]));
    return Out;
  }
  }
  llvm_unreachable("not an array term");
}

bool ArrayEliminator::restIsNamed() const {
  for (unsigned Width : RestWidths) {
    if (Width >= 32)
      continue;
    // Every write of a compared term was blasted before the solve; one
    // whose bits were never made is on no compared term.
    std::set<Bits> Indices;
    for (const ArrayTerm &T : Terms)
      if (T.Kind == ArrayTerm::Write && T.Blasted)
        Indices.insert(T.Index);
    uint64_t Named =
        count_if(Indices, [&](const Bits &B) { return B.size() == Width; });
    if (Named >= (uint64_t(1) << Width))
      return true;
  }
  return false;
}

bool ArrayEliminator::refineComparisons() {
  if (Comparisons.empty())
    return false;
  // Every term compared was blasted before the solve, so the values below
  // are those of the model, and every index where they differ is named.
  // The index bits of every read and write, by their value in the model.
  std::map<std::pair<unsigned, APInt>, Bits,
           bool (*)(const std::pair<unsigned, APInt> &,
                    const std::pair<unsigned, APInt> &)>
      Named([](const std::pair<unsigned, APInt> &X,
               const std::pair<unsigned, APInt> &Y) {
        return X.first != Y.first ? X.first < Y.first : X.second.ult(Y.second);
      });
  auto Name = [&](const Bits &Index) {
    Named.try_emplace({Index.size(), Values.valueOf(Index)}, Index);
  };
  for (const ArrayTerm &T : Terms) {
    if (T.Kind == ArrayTerm::Write && T.Blasted)
      Name(T.Index);
    for (const auto &Read : T.Reads)
      Name(Read.first);
  }
  bool Refined = false;
  for (unsigned I = 0; I != Comparisons.size(); ++I) {
    Comparison C = Comparisons[I];
    if (!Values.isTrue(C.Equal))
      continue;
    const ArrayValue &A = Values.termValue(C.A), &B = Values.termValue(C.B);
    if (A == B)
      continue;
    Refined = true;
    std::optional<APInt> Apart;
    for (const ArrayValue *V : {&A, &B})
      for (const auto &Cell : V->getCells())
        if (!Apart && A.read(Cell.first) != B.read(Cell.first))
          Apart = Cell.first;
    // With narrow indices, a cell that no read or write names where the
    // arrays differ: a read at that constant index makes it named.
    if (!Apart && C.IndexWidth <= Opts.MaxCellIndexWidth)
      for (uint64_t Cell = 0, E = uint64_t(1) << C.IndexWidth;
           !Apart && Cell != E; ++Cell)
        if (A.read(APInt(C.IndexWidth, Cell)) !=
            B.read(APInt(C.IndexWidth, Cell)))
          Apart = APInt(C.IndexWidth, Cell);
    if (!Apart) {
      RestWidths.insert(C.IndexWidth);
      Lemmas.push_back(
          G.makeOr(Aig::negate(C.Equal), equalBits(restOf(C.A), restOf(C.B))));
      continue;
    }
    auto Found = Named.find({C.IndexWidth, *Apart});
    Bits Index =
        Found != Named.end() ? Found->second : BitBlaster::constant(*Apart);
    Lemmas.push_back(G.makeOr(Aig::negate(C.Equal),
                              equalBits(read(C.A, Index), read(C.B, Index))));
  }
  return Refined;
}

void ArrayEliminator::blastComparedTerms() {
  // Blasting may add equalities of arrays.
  for (unsigned I = 0; I != Comparisons.size(); ++I) {
    unsigned A = Comparisons[I].A, B = Comparisons[I].B;
    blastTerms(A);
    blastTerms(B);
  }
}

bool ArrayEliminator::refineReads() {
  Values.simulate();
  bool Refined = false;
  for (const ArrayTerm &T : Terms) {
    if (T.Kind != ArrayTerm::Base)
      continue;
    std::map<APInt, unsigned, ArrayValue::IndexLess> First;
    for (unsigned I = 0, E = T.Reads.size(); I != E; ++I) {
      auto [It, New] = First.try_emplace(Values.valueOf(T.Reads[I].first), I);
      if (New)
        continue;
      const auto &[Index, Element] = T.Reads[I];
      const auto &[OtherIndex, OtherElement] = T.Reads[It->second];
      if (Values.valueOf(Element) == Values.valueOf(OtherElement))
        continue;
      Lemmas.push_back(G.makeOr(Aig::negate(equalBits(Index, OtherIndex)),
                                equalBits(Element, OtherElement)));
      Refined = true;
    }
  }
  return Refined;
}
