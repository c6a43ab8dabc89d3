//===- Words.cpp - Word-level terms of an unrolling, shared ---------------===//
///
/// \file
/// Making a word: constant operands first (the evaluator computes the
/// value), then the identities and the rewrites (WordRewrites.cpp), then
/// the known bits and the bound (WordKnownBits.cpp), then the fixed
/// operand order and the hash table.
///
//===----------------------------------------------------------------------===//

#include "Words.h"
#include "norvex/btor2/Eval.h"
#include "llvm/ADT/Hashing.h"
#include "llvm/ADT/STLExtras.h"
#include "llvm/Support/ErrorHandling.h"
#include <algorithm>
#include <optional>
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

WordRef WordGraph::add(const Word &W, KnownBits K, APInt Low, APInt High) {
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
  Known.push_back(std::move(K));
  Min.push_back(std::move(Low));
  Max.push_back(std::move(High));
  return WordRef(Words.size() - 1) << 1;
}

WordRef WordGraph::makeFresh(unsigned Width) {
  Word W;
  W.Width = Width;
  Words.push_back(W);
  Known.emplace_back(Width);
  Min.push_back(APInt::getZero(Width));
  Max.push_back(APInt::getAllOnes(Width));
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
    Known.push_back(KnownBits::makeConstant(Value));
    Min.push_back(Value);
    Max.push_back(Value);
  }
  return It->second;
}

WordRef WordGraph::negate(WordRef W) {
  if (isConstant(W))
    return makeConstant(~getValue(W));
  return W ^ 1;
}

WordRef WordGraph::make(const Node &N, ArrayRef<WordRef> Args,
                        bool MayMoveIntoSum) {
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
    // A rewrite makes words of its own, which make may rewrite in turn: it
    // runs once per operator and operands, or a slice of a deep word would
    // walk the word's whole cone at every use.
    RewriteKey Key{unsigned(N.Kind),
                   N.Width,
                   N.Upper,
                   N.Lower,
                   Args.size() > 0 ? Args[0] : 0,
                   Args.size() > 1 ? Args[1] : 0,
                   Args.size() > 2 ? Args[2] : 0,
                   unsigned(MayMoveIntoSum)};
    if (auto It = Rewritten.find(Key); Opts.Hash && It != Rewritten.end())
      return It->second;
    if (rewrite(N, Args, MayMoveIntoSum, Result)) {
      if (Opts.Hash)
        Rewritten[Key] = Result;
      return Result;
    }
  }
  KnownBits K(N.Width);
  APInt Low = APInt::getZero(N.Width), High = APInt::getAllOnes(N.Width);
  if (Opts.Fold) {
    if (Opts.Bounds)
      if (std::optional<bool> Holds = compareRanges(N, Args))
        return makeConstant(APInt(1, *Holds));
    SmallVector<KnownBits, 3> ArgBits;
    for (WordRef A : Args)
      ArgBits.push_back(getKnownBits(A));
    K = transfer(N, ArgBits);
    // The bits above the upper bound's highest one are zero, and the
    // bounds are within what the known bits allow.
    auto [From, To] = transferRange(N, Args);
    High = APIntOps::umin(To, ~K.Zero);
    K.Zero.setBitsFrom(High.getActiveBits());
    if (Opts.Bounds) {
      Low = APIntOps::umax(From, K.One);
      knowCommonBits(K, Low, High);
    }
    if (K.isConstant())
      return makeConstant(K.getConstant());
  }
  Word W;
  W.Operator = &N;
  W.NumArgs = Args.size();
  std::copy(Args.begin(), Args.end(), W.Args);
  W.Width = N.Width;
  if (W.NumArgs == 2 && isCommutative(N.Kind) && W.Args[1] < W.Args[0])
    std::swap(W.Args[0], W.Args[1]);
  return add(W, std::move(K), std::move(Low), std::move(High));
}
