//===- Words.cpp - Word-level terms of an unrolling, shared ---------------===//
///
/// \file
/// Making a word: constant operands first (the evaluator computes the
/// value), then the identities, then the fixed operand order and the hash
/// table. An identity only ever returns an operand or a constant, so it
/// never makes a word of its own.
///
//===----------------------------------------------------------------------===//

#include "Words.h"
#include "norvex/btor2/Eval.h"
#include "llvm/ADT/Hashing.h"
#include "llvm/ADT/STLExtras.h"
#include <algorithm>
#include <utility>

using namespace llvm;
using namespace norvex::btor2;
using namespace norvex::mc;

unsigned WordGraph::hash(const Word &W) {
  const Node &N = *W.Operator;
  return hash_combine(unsigned(N.Kind), W.Width, N.Upper, N.Lower, W.Args[0],
                      W.Args[1], W.Args[2]);
}

bool WordGraph::isSame(const Word &A, const Word &B) {
  const Node &M = *A.Operator, &N = *B.Operator;
  return M.Kind == N.Kind && A.Width == B.Width && M.Upper == N.Upper &&
         M.Lower == N.Lower && A.Args[0] == B.Args[0] &&
         A.Args[1] == B.Args[1] && A.Args[2] == B.Args[2];
}

void WordGraph::grow() {
  std::vector<uint64_t> Old(std::max<size_t>(1024, 2 * Table.size()), 0);
  Old.swap(Table);
  unsigned Mask = Table.size() - 1;
  for (uint64_t Slot : Old) {
    if (!Slot)
      continue;
    unsigned I = unsigned(Slot >> 32) & Mask;
    while (Table[I])
      I = (I + 1) & Mask;
    Table[I] = Slot;
  }
}

WordRef WordGraph::add(const Word &W) {
  if (Opts.Hash) {
    // At most half full, so that probes stay short.
    if (2 * (NumHashed + 1) > Table.size())
      grow();
    unsigned Mask = Table.size() - 1;
    unsigned Hash = hash(W);
    unsigned I = Hash & Mask;
    for (; Table[I]; I = (I + 1) & Mask) {
      unsigned Index = unsigned(Table[I]) - 1;
      if (unsigned(Table[I] >> 32) == Hash && isSame(Words[Index], W))
        return WordRef(Index) << 1;
    }
    Table[I] = uint64_t(Hash) << 32 | (Words.size() + 1);
    ++NumHashed;
  }
  Words.push_back(W);
  return WordRef(Words.size() - 1) << 1;
}

WordRef WordGraph::makeFresh(unsigned Width) {
  Word W;
  W.Width = Width;
  Words.push_back(W);
  return WordRef(Words.size() - 1) << 1;
}

WordRef WordGraph::makeConstant(const APInt &Value) {
  // Constants are always shared, so that an identity can compare them.
  auto [It, Inserted] =
      Constants.try_emplace(Value, WordRef(Words.size()) << 1);
  if (Inserted) {
    Word W;
    W.Width = Value.getBitWidth();
    W.Constant = Values.size();
    Values.push_back(Value);
    Words.push_back(W);
  }
  return It->second;
}

WordRef WordGraph::negate(WordRef W) {
  if (isConstant(W))
    return makeConstant(~getValue(W));
  return W ^ 1;
}

bool WordGraph::isZero(WordRef W) const {
  return isConstant(W) && getValue(W).isZero();
}

bool WordGraph::isOnes(WordRef W) const {
  return isConstant(W) && getValue(W).isAllOnes();
}

bool WordGraph::isOne(WordRef W) const {
  return isConstant(W) && getValue(W).isOne();
}

bool WordGraph::simplify(const Node &N, ArrayRef<WordRef> Args,
                         WordRef &Result) {
  auto Set = [&](WordRef W) {
    Result = W;
    return true;
  };
  auto Bool = [&](bool Value) { return Set(makeConstant(APInt(1, Value))); };
  unsigned W = N.Width;
  WordRef A = Args.empty() ? 0 : Args[0];
  WordRef B = Args.size() < 2 ? 0 : Args[1];
  // The two operands are one word, or one is the other's negation; a
  // constant is never negated, so the second test needs no guard.
  bool Same = Args.size() >= 2 && A == B;
  bool Opposite = Args.size() >= 2 && A == (B ^ 1);
  switch (N.Kind) {
  case Op::Ite:
    if (isConstant(A))
      return Set(getValue(A).isOne() ? Args[1] : Args[2]);
    if (Args[1] == Args[2])
      return Set(Args[1]);
    return false;
  case Op::And:
    if (Same)
      return Set(A);
    if (Opposite || isZero(A) || isZero(B))
      return Set(zeros(W));
    if (isOnes(A))
      return Set(B);
    if (isOnes(B))
      return Set(A);
    return false;
  case Op::Or:
    if (Same)
      return Set(A);
    if (Opposite || isOnes(A) || isOnes(B))
      return Set(ones(W));
    if (isZero(A))
      return Set(B);
    if (isZero(B))
      return Set(A);
    return false;
  case Op::Xor:
  case Op::Xnor: {
    bool Inverted = N.Kind == Op::Xnor;
    if (Same || Opposite)
      return Set(Same != Inverted ? zeros(W) : ones(W));
    if (isZero(A) || isOnes(A))
      return Set(isOnes(A) != Inverted ? negate(B) : B);
    if (isZero(B) || isOnes(B))
      return Set(isOnes(B) != Inverted ? negate(A) : A);
    return false;
  }
  case Op::Eq:
  case Op::Iff:
  case Op::Neq:
    if (Same || Opposite)
      return Bool(Same == (N.Kind != Op::Neq));
    return false;
  case Op::Ult:
  case Op::Ugt:
  case Op::Slt:
  case Op::Sgt:
    if (Same)
      return Bool(false);
    return false;
  case Op::Ulte:
  case Op::Ugte:
  case Op::Slte:
  case Op::Sgte:
  case Op::Implies:
    if (Same)
      return Bool(true);
    return false;
  case Op::Add:
    if (isZero(A))
      return Set(B);
    if (isZero(B))
      return Set(A);
    return false;
  case Op::Sub:
    if (isZero(B))
      return Set(A);
    if (Same)
      return Set(zeros(W));
    return false;
  case Op::Mul:
    if (isZero(A) || isZero(B))
      return Set(zeros(W));
    if (isOne(A))
      return Set(B);
    if (isOne(B))
      return Set(A);
    return false;
  case Op::Sext:
  case Op::Uext:
    if (getWidth(A) == W)
      return Set(A);
    return false;
  case Op::Slice:
    if (N.Lower == 0 && N.Upper + 1 == getWidth(A))
      return Set(A);
    return false;
  default:
    return false;
  }
}

/// Whether swapping the two operands of \p Kind keeps its value.
static bool isCommutative(Op Kind) {
  switch (Kind) {
  case Op::And:
  case Op::Or:
  case Op::Xor:
  case Op::Xnor:
  case Op::Nand:
  case Op::Nor:
  case Op::Add:
  case Op::Mul:
  case Op::Eq:
  case Op::Neq:
  case Op::Iff:
    return true;
  default:
    return false;
  }
}

WordRef WordGraph::make(const Node &N, ArrayRef<WordRef> Args) {
  // Negation is an edge, never a word.
  if (N.Kind == Op::Not)
    return negate(Args[0]);
  if (Opts.Fold) {
    if (all_of(Args, [&](WordRef A) { return isConstant(A); })) {
      SmallVector<APInt, 3> Values;
      for (WordRef A : Args)
        Values.push_back(getValue(A));
      return makeConstant(evaluateOperator(N, Values));
    }
    WordRef Result;
    if (simplify(N, Args, Result))
      return Result;
  }
  Word W;
  W.Operator = &N;
  W.NumArgs = Args.size();
  std::copy(Args.begin(), Args.end(), W.Args);
  W.Width = N.Width;
  if (W.NumArgs == 2 && isCommutative(N.Kind) && W.Args[1] < W.Args[0])
    std::swap(W.Args[0], W.Args[1]);
  return add(W);
}
