//===- RunValues.cpp - The values of a run after a solve -----------------===//
///
/// \file
/// The simulation of the graph on a model, and the values of words and
/// array terms computed from it without recursion, each once per model.
///
//===----------------------------------------------------------------------===//

#include "RunValues.h"
#include "ArrayEliminator.h"
#include "norvex/btor2/Eval.h"
#include "llvm/ADT/STLExtras.h"
#include <cassert>

using namespace llvm;
using namespace norvex::btor2;
using namespace norvex::mc;
using namespace norvex::mc::sat;

void RunValues::simulateFrom(unsigned From) {
  G.simulate(Simulated, From);
  // A fresh quotient and remainder made since the solve take their values
  // from their operands'; the nodes after them follow again.
  for (const BitBlaster::FreshDivision &D : Blaster.getFreshDivisions()) {
    unsigned First = Aig::getVar(D.Q.front());
    if (First < From)
      continue;
    APInt Args[] = {valueOf(D.A), valueOf(D.B)};
    Node Division;
    Division.Kind = Op::Udiv;
    Division.Width = D.A.size();
    APInt Q = evaluateOperator(Division, Args);
    Division.Kind = Op::Urem;
    APInt R = evaluateOperator(Division, Args);
    for (unsigned I = 0, E = D.A.size(); I != E; ++I) {
      Simulated[Aig::getVar(D.Q[I])] = Q[I];
      Simulated[Aig::getVar(D.R[I])] = R[I];
    }
    G.simulate(Simulated, First);
  }
}

void RunValues::simulate() {
  if (HaveSimulation) {
    // Nodes made since the solve: their inputs never reached the solver.
    if (Simulated.size() != G.getNumNodes())
      simulateFrom(Simulated.size());
    return;
  }
  Simulated.assign(G.getNumNodes(), 0);
  ArrayRef<int> Vars = Cnf.getVars();
  for (unsigned Var = 1, E = Vars.size(); Var != E; ++Var)
    if (Vars[Var] && G.isInput(Var) && Cnf.getSolver().val(Vars[Var]) > 0)
      Simulated[Var] = 1;
  // Every fresh quotient and remainder made so far is defined by a lemma
  // the solver had.
  G.simulate(Simulated);
  HaveSimulation = true;
  PoolAtModel = Blasted.getPoolSize();
  NodesAtModel = G.getNumNodes();
}

APInt RunValues::valueOf(ArrayRef<AigLit> B) const {
  APInt Value(B.size(), 0);
  for (unsigned I = 0, E = B.size(); I != E; ++I)
    // An input made since the simulation is 0, like those the solver
    // never saw.
    if (Aig::getVar(B[I]) < Simulated.size() &&
        (Aig::valueOf(B[I], Simulated) & 1))
      Value.setBit(I);
  return Value;
}

// The values of a run are read from the model without making a node: a read
// made now would be fresh bits that the solver never saw, 0 in the
// simulation, where an earlier read of the same cell may hold another value.
// A word whose bits were made before the model takes their simulated value;
// any other is computed from its operands as the evaluator would, a fresh
// word being 0 and a read or an equality of arrays being computed on the
// values of the terms; a term is computed from the values of its words, a
// base holding what its reads before the model found.
APInt RunValues::wordValue(WordRef W) {
  unsigned Index = WordGraph::getIndex(W);
  evaluate(/*IsTerm=*/false, Index);
  APInt Value = *WordValues[Index];
  if (WordGraph::isNegated(W))
    Value.flipAllBits();
  return Value;
}

const ArrayValue &RunValues::termValue(unsigned Term) {
  evaluate(/*IsTerm=*/true, Term);
  return TermValues.at(Term);
}

void RunValues::evaluate(bool IsTerm, unsigned Root) {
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

const APInt *RunValues::needWord(unsigned Index) {
  const std::optional<APInt> &V = WordValues[Index];
  if (!V)
    EvalStack.push_back({false, Index});
  return V ? &*V : nullptr;
}

bool RunValues::evaluateWord(unsigned Index) {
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
  auto FreeWord = Free.ByIndex.find(Index);
  if (FreeWord != Free.ByIndex.end())
    return evaluateFreeWord(Index, FreeWord->second);
  if (blastedAtModel(Index)) {
    Slot = valueOf(Blasted.get(Index, Words.getWidth(Ref)));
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

bool RunValues::evaluateTerm(unsigned Root) {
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

ArrayValue RunValues::baseValue(unsigned Term) {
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

/// The value of operand \p Position of \p N that gives \p N the value
/// \p Result, the other operands being \p Args.
static APInt operandFor(const Node &N, unsigned Position, const APInt &Result,
                        ArrayRef<APInt> Args, unsigned Width) {
  const APInt &Other = Args.size() == 2 ? Args[1 - Position] : Result;
  switch (N.Kind) {
  case Op::Xor:
    return Result ^ Other;
  case Op::Add:
    return Result - Other;
  case Op::Sub:
    return Position == 0 ? Result + Other : Other - Result;
  case Op::Eq:
  case Op::Neq:
    return Result.isOne() == (N.Kind == Op::Eq) ? Other : ~Other;
  case Op::Not:
    return ~Result;
  case Op::Neg:
    return -Result;
  case Op::Slice:
    return Result.zext(Width).shl(N.Lower);
  default:
    llvm_unreachable("not an operator that takes every value");
  }
}

bool RunValues::evaluateFreeWord(unsigned Index, const FreeWords::Word &F) {
  std::optional<APInt> &Slot = WordValues[Index];
  if (F.User == FreeWords::NoUser) {
    Slot = valueOf(ArrayRef<AigLit>(Free.Bits).slice(
        F.BitsStart, Words.getWidth(WordRef(Index) << 1)));
    return true;
  }
  // The user's value, and those of its other operands.
  size_t Pending = EvalStack.size();
  const APInt *Result = needWord(F.User);
  SmallVector<APInt, 2> Args;
  for (auto [Position, A] : enumerate(Words.getArgs(F.User))) {
    if (Position == F.Position) {
      Args.push_back(APInt());
      continue;
    }
    if (const APInt *V = needWord(WordGraph::getIndex(A)))
      Args.push_back(WordGraph::isNegated(A) ? ~*V : *V);
  }
  if (EvalStack.size() != Pending)
    return false;
  WordRef Ref = Words.getArgs(F.User)[F.Position];
  APInt Value = operandFor(*Words.getOperator(F.User), F.Position, *Result,
                           Args, Words.getWidth(Ref));
  Slot = WordGraph::isNegated(Ref) ? ~Value : Value;
  return true;
}
