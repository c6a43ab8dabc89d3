//===- SatValues.cpp - The values of a run after a solve -----------------===//
///
/// \file
/// After a solve, a word whose bits the solve had takes its value from the
/// simulation of the graph on the model; any other word, and every array
/// term, is computed from those at word level, so that reading a run makes
/// no node and no read of a base contradicts an earlier one.
///
//===----------------------------------------------------------------------===//

#include "SatBackend.h"
#include "norvex/btor2/Eval.h"
#include "llvm/ADT/STLExtras.h"
#include <cassert>

using namespace llvm;
using namespace norvex::btor2;
using namespace norvex::mc;
using namespace norvex::mc::sat;

// The values of a run are read from the model without making a node: a read
// made now would be fresh bits that the solver never saw, 0 in the
// simulation, where an earlier read of the same cell may hold another value.
// A word whose bits were made before the model takes their simulated value;
// any other is computed from its operands as the evaluator would, a fresh
// word being 0 and a read or an equality of arrays being computed on the
// values of the terms; a term is computed from the values of its words, a
// base holding what its reads before the model found.
bool SatBackend::blastedAtModel(unsigned Index) const {
  return Index < BitsStart.size() && BitsStart[Index] != NotBlasted &&
         BitsStart[Index] < PoolAtModel;
}

APInt SatBackend::wordValue(WordRef W) {
  unsigned Index = WordGraph::getIndex(W);
  evaluate(/*IsTerm=*/false, Index);
  APInt Value = *WordValues[Index];
  if (WordGraph::isNegated(W))
    Value.flipAllBits();
  return Value;
}

const ArrayValue &SatBackend::termValue(unsigned Term) {
  evaluate(/*IsTerm=*/true, Term);
  return TermValues.at(Term);
}

void SatBackend::evaluate(bool IsTerm, unsigned Root) {
  simulate();
  WordValues.resize(Words.getNumWords());
  EvalStack.push_back({IsTerm, Root});
  while (!EvalStack.empty()) {
    // An item that is not done pushed what it waits for.
    auto [ItemIsTerm, Item] = EvalStack.back();
    if (ItemIsTerm ? evaluateTerm(Item) : evaluateWord(Item))
      EvalStack.pop_back();
  }
}

const APInt *SatBackend::needWord(unsigned Index) {
  const std::optional<APInt> &V = WordValues[Index];
  if (!V)
    EvalStack.push_back({false, Index});
  return V ? &*V : nullptr;
}

bool SatBackend::evaluateWord(unsigned Index) {
  std::optional<APInt> &Slot = WordValues[Index];
  if (Slot)
    return true;
  WordRef Ref = WordRef(Index) << 1;
  size_t Pending = EvalStack.size();
  auto Need = [&](WordRef W) { return needWord(WordGraph::getIndex(W)); };
  auto NeedTerm = [&](unsigned Term) -> const ArrayValue * {
    auto It = TermValues.find(Term);
    if (It == TermValues.end()) {
      EvalStack.push_back({true, Term});
      return nullptr;
    }
    return &It->second;
  };
  auto Free = FreeWords.find(Index);
  if (Free != FreeWords.end())
    return evaluateFreeWord(Index, Free->second);
  if (blastedAtModel(Index)) {
    ArrayRef<AigLit> Pool(BitPool);
    Slot = valueOf(Pool.slice(BitsStart[Index], Words.getWidth(Ref)));
    return true;
  }
  if (Words.isConstant(Ref)) {
    Slot = Words.getValue(Ref);
    return true;
  }
  if (const Node *Operator = Words.getOperator(Index)) {
    SmallVector<APInt, 3> Args;
    for (WordRef A : Words.getArgs(Index))
      if (const APInt *V = Need(A))
        Args.push_back(WordGraph::isNegated(A) ? ~*V : *V);
    if (EvalStack.size() != Pending)
      return false;
    Slot = evaluateOperator(*Operator, Args);
    return true;
  }
  const ArrayQuery *Query = Arrays.getQuery(Index);
  if (!Query) {
    // Free: no query reached it.
    Slot = APInt::getZero(Words.getWidth(Ref));
    return true;
  }
  const ArrayQuery &Q = *Query;
  if (Q.IsRead) {
    const ArrayValue *Array = NeedTerm(Q.A);
    const APInt *At = Need(Q.Index);
    if (!Array || !At)
      return false;
    APInt I = WordGraph::isNegated(Q.Index) ? ~*At : *At;
    Slot = Array->read(I);
    return true;
  }
  const ArrayValue *A = NeedTerm(Q.A), *B = NeedTerm(Q.B);
  if (!A || !B)
    return false;
  Slot = APInt(1, (*A == *B) != Q.Negated);
  return true;
}

bool SatBackend::evaluateTerm(unsigned Root) {
  if (TermValues.count(Root))
    return true;
  auto Value = [&](WordRef W) -> std::optional<APInt> {
    const std::optional<APInt> &V = WordValues[WordGraph::getIndex(W)];
    if (!V) {
      EvalStack.push_back({false, WordGraph::getIndex(W)});
      return std::nullopt;
    }
    return WordGraph::isNegated(W) ? ~*V : *V;
  };
  // The writes from the root down the arms that the conditions choose, to a
  // term whose value is known or needs no other.
  SmallVector<unsigned, 16> Writes;
  unsigned Term = Root;
  while (!TermValues.count(Term)) {
    const ArrayTerm &T = Arrays.getTerm(Term);
    if (T.Kind == ArrayTerm::Write) {
      Writes.push_back(Term);
      Term = T.Left;
      continue;
    }
    if (T.Kind == ArrayTerm::Ite) {
      std::optional<APInt> C = Value(T.ConditionWord);
      if (!C)
        return false;
      Term = C->isOne() ? T.Left : T.Right;
      continue;
    }
    if (T.Kind == ArrayTerm::Constant) {
      std::optional<APInt> Element = Value(T.ElementWord);
      if (!Element)
        return false;
      TermValues.try_emplace(Term, T.IndexWidth, std::move(*Element));
      break;
    }
    TermValues.try_emplace(Term, baseValue(Term));
  }
  size_t Pending = EvalStack.size();
  SmallVector<std::pair<APInt, APInt>, 16> Cells;
  for (unsigned W : reverse(Writes)) {
    std::optional<APInt> Index = Value(Arrays.getTerm(W).IndexWord);
    std::optional<APInt> Element = Value(Arrays.getTerm(W).ElementWord);
    if (Index && Element)
      Cells.emplace_back(std::move(*Index), std::move(*Element));
  }
  if (EvalStack.size() != Pending)
    return false;
  ArrayValue Result = TermValues.at(Term);
  for (auto &[Index, Element] : Cells)
    Result.write(Index, std::move(Element));
  TermValues.try_emplace(Root, std::move(Result));
  return true;
}

ArrayValue SatBackend::baseValue(unsigned Term) {
  const ArrayTerm &T = Arrays.getTerm(Term);
  auto Made = [&](const Bits &B) {
    return !B.empty() && Aig::getVar(B[0]) < NodesAtModel;
  };
  ArrayValue Value(T.IndexWidth, Made(T.Rest) ? valueOf(T.Rest)
                                              : APInt::getZero(T.ElementWidth));
  for (auto [Cell, Element] : enumerate(T.Cells))
    if (Made(Element))
      Value.write(APInt(T.IndexWidth, Cell), valueOf(Element));
  for (const auto &[Index, Element] : T.Reads)
    if (Made(Element))
      Value.write(valueOf(Index), valueOf(Element));
  return Value;
}

Expected<ArrayValue> SatBackend::getArrayValue(unsigned FrameIndex,
                                               unsigned Node) {
  return termValue(Frames[FrameIndex].Arrays[ArraySignal[Node]]);
}
