//===- Words.cpp - Word-level terms of an unrolling, shared ---------------===//
///
/// \file
/// Making a word: constant operands first (the evaluator computes the
/// value), then the identities, then the rewrites, then the fixed operand
/// order and the hash table. An identity only ever returns an operand or a
/// constant, so it never makes a word of its own; a rewrite makes words
/// through make, on operands no larger than its own.
///
//===----------------------------------------------------------------------===//

#include "Words.h"
#include "norvex/btor2/Eval.h"
#include "llvm/ADT/DenseSet.h"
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

WordRef WordGraph::add(const Word &W, KnownBits K, APInt Bound) {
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
  Max.push_back(std::move(Bound));
  return WordRef(Words.size() - 1) << 1;
}

WordRef WordGraph::makeFresh(unsigned Width) {
  Word W;
  W.Width = Width;
  Words.push_back(W);
  Known.emplace_back(Width);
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
    Max.push_back(Value);
  }
  return It->second;
}

/// The known bits of a one-bit answer that may be known.
static KnownBits knownBool(std::optional<bool> B) {
  if (!B)
    return KnownBits(1);
  return KnownBits::makeConstant(APInt(1, *B));
}

static KnownBits negateKnown(KnownBits K) {
  std::swap(K.Zero, K.One);
  return K;
}

KnownBits WordGraph::getKnownBits(WordRef W) const {
  const KnownBits &K = Known[getIndex(W)];
  return isNegated(W) ? negateKnown(K) : K;
}

APInt WordGraph::getMaxValue(WordRef W) const {
  // A negated word is at most the complement of its known ones.
  if (isNegated(W))
    return ~Known[getIndex(W)].One;
  return Max[getIndex(W)];
}

APInt WordGraph::transferMax(const Node &N, ArrayRef<WordRef> Args) const {
  unsigned W = N.Width;
  auto Arg = [&](unsigned I) { return getMaxValue(Args[I]); };
  auto Below = [&](unsigned Bits) {
    return APInt::getLowBitsSet(W, std::min(Bits, W));
  };
  bool Overflow = false;
  switch (N.Kind) {
  case Op::And:
    return APIntOps::umin(Arg(0), Arg(1));
  case Op::Or:
  case Op::Xor:
    return Below(std::max(Arg(0).getActiveBits(), Arg(1).getActiveBits()));
  case Op::Add: {
    APInt Sum = Arg(0).uadd_ov(Arg(1), Overflow);
    return Overflow ? APInt::getAllOnes(W) : Sum;
  }
  case Op::Mul: {
    APInt Product = Arg(0).umul_ov(Arg(1), Overflow);
    return Overflow ? APInt::getAllOnes(W) : Product;
  }
  case Op::Ite:
    return APIntOps::umax(Arg(1), Arg(2));
  case Op::Uext:
    return Arg(0).zext(W);
  case Op::Concat: {
    unsigned Low = getWidth(Args[1]);
    return Arg(0).zext(W).shl(Low) | Arg(1).zext(W);
  }
  case Op::Slice: {
    APInt Shifted = Arg(0).lshr(N.Lower);
    return Shifted.getActiveBits() <= W ? Shifted.trunc(W)
                                        : APInt::getAllOnes(W);
  }
  case Op::Srl:
    // A shift to the right never makes a value larger.
    return Arg(0);
  case Op::Urem:
    // The remainder is below the divisor, or the dividend itself.
    return Arg(0);
  default:
    return APInt::getAllOnes(W);
  }
}

/// The known bits of a shift of \p A by the constant \p Amount.
static KnownBits shiftKnown(Op Kind, const KnownBits &A, const APInt &Amount) {
  unsigned W = A.getBitWidth();
  if (Amount.uge(W)) {
    if (Kind != Op::Sra)
      return KnownBits::makeConstant(APInt::getZero(W));
    // Every bit is the sign bit.
    KnownBits Out(W);
    if (A.Zero.isSignBitSet())
      Out.Zero.setAllBits();
    if (A.One.isSignBitSet())
      Out.One.setAllBits();
    return Out;
  }
  unsigned N = Amount.getZExtValue();
  KnownBits Out(W);
  switch (Kind) {
  case Op::Sll:
    Out.Zero = A.Zero.shl(N);
    Out.Zero.setLowBits(N);
    Out.One = A.One.shl(N);
    break;
  case Op::Srl:
    Out.Zero = A.Zero.lshr(N);
    Out.Zero.setHighBits(N);
    Out.One = A.One.lshr(N);
    break;
  default:
    Out.Zero = A.Zero.ashr(N);
    Out.One = A.One.ashr(N);
    break;
  }
  return Out;
}

KnownBits WordGraph::transfer(const Node &N, ArrayRef<KnownBits> A) {
  unsigned W = N.Width;
  switch (N.Kind) {
  case Op::And:
    return A[0] & A[1];
  case Op::Or:
    return A[0] | A[1];
  case Op::Xor:
    return A[0] ^ A[1];
  case Op::Nand:
    return negateKnown(A[0] & A[1]);
  case Op::Nor:
    return negateKnown(A[0] | A[1]);
  case Op::Xnor:
  case Op::Iff:
    return negateKnown(A[0] ^ A[1]);
  case Op::Implies:
    return negateKnown(A[0]) | A[1];
  case Op::Concat:
    return A[0].concat(A[1]);
  case Op::Slice:
    return A[0].extractBits(N.Upper - N.Lower + 1, N.Lower);
  case Op::Uext:
    return A[0].zext(W);
  case Op::Sext:
    return A[0].sext(W);
  case Op::Ite:
    if (A[0].isConstant())
      return A[0].getConstant().isOne() ? A[1] : A[2];
    return A[1].intersectWith(A[2]);
  case Op::Eq:
    return knownBool(KnownBits::eq(A[0], A[1]));
  case Op::Neq:
    return knownBool(KnownBits::ne(A[0], A[1]));
  case Op::Ult:
    return knownBool(KnownBits::ult(A[0], A[1]));
  case Op::Ulte:
    return knownBool(KnownBits::ule(A[0], A[1]));
  case Op::Ugt:
    return knownBool(KnownBits::ugt(A[0], A[1]));
  case Op::Ugte:
    return knownBool(KnownBits::uge(A[0], A[1]));
  case Op::Slt:
    return knownBool(KnownBits::slt(A[0], A[1]));
  case Op::Slte:
    return knownBool(KnownBits::sle(A[0], A[1]));
  case Op::Sgt:
    return knownBool(KnownBits::sgt(A[0], A[1]));
  case Op::Sgte:
    return knownBool(KnownBits::sge(A[0], A[1]));
  case Op::Redand:
    if (A[0].One.isAllOnes())
      return knownBool(true);
    return knownBool(A[0].Zero.isZero() ? std::nullopt
                                        : std::optional<bool>(false));
  case Op::Redor:
    if (A[0].Zero.isAllOnes())
      return knownBool(false);
    return knownBool(A[0].One.isZero() ? std::nullopt
                                       : std::optional<bool>(true));
  case Op::Add:
  case Op::Sub:
    return KnownBits::computeForAddSub(N.Kind == Op::Add, /*NSW=*/false,
                                       /*NUW=*/false, A[0], A[1]);
  case Op::Inc:
  case Op::Dec:
    return KnownBits::computeForAddSub(N.Kind == Op::Inc, /*NSW=*/false,
                                       /*NUW=*/false, A[0],
                                       KnownBits::makeConstant(APInt(W, 1)));
  case Op::Neg:
    return KnownBits::computeForAddSub(
        /*Add=*/false, /*NSW=*/false, /*NUW=*/false,
        KnownBits::makeConstant(APInt::getZero(W)), A[0]);
  case Op::Sll:
  case Op::Srl:
  case Op::Sra:
    if (A[1].isConstant())
      return shiftKnown(N.Kind, A[0], A[1].getConstant());
    return KnownBits(W);
  case Op::Mul:
    // A product's low zero bits and its bits below the operands' lowest
    // unknown ones.
    return KnownBits::mul(A[0], A[1]);
  // The rest is known only when it folds: division, whose bits depend on
  // every operand bit and on the divisor being zero, rotations by a variable
  // amount, parity, the overflow flags. Negation, an edge, and the nodes that
  // are not operators on bit-vectors never get here.
  case Op::Redxor:
  case Op::Udiv:
  case Op::Urem:
  case Op::Sdiv:
  case Op::Srem:
  case Op::Smod:
  case Op::Rol:
  case Op::Ror:
  case Op::Saddo:
  case Op::Uaddo:
  case Op::Ssubo:
  case Op::Usubo:
  case Op::Smulo:
  case Op::Umulo:
  case Op::Sdivo:
  case Op::Not:
#define BTOR2_NONVALUE_OP(Enumerator, ...) case Op::Enumerator:
#define BTOR2_SIGNAL_OP(Enumerator, ...) case Op::Enumerator:
#define BTOR2_CONSTANT_OP(Enumerator, ...) case Op::Enumerator:
#define BTOR2_ARRAY_OP(Enumerator, ...) case Op::Enumerator:
#include "norvex/btor2/Ops.def"
    return KnownBits(W);
  }
  llvm_unreachable("every operator has known bits");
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
  // No identity: the rest, and the nodes that are not operators on
  // bit-vectors, which never get here.
  case Op::Not:
  case Op::Inc:
  case Op::Dec:
  case Op::Neg:
  case Op::Redand:
  case Op::Redor:
  case Op::Redxor:
  case Op::Nand:
  case Op::Nor:
  case Op::Udiv:
  case Op::Urem:
  case Op::Sdiv:
  case Op::Srem:
  case Op::Smod:
  case Op::Sll:
  case Op::Srl:
  case Op::Sra:
  case Op::Rol:
  case Op::Ror:
  case Op::Saddo:
  case Op::Uaddo:
  case Op::Ssubo:
  case Op::Usubo:
  case Op::Smulo:
  case Op::Umulo:
  case Op::Sdivo:
  case Op::Concat:
#define BTOR2_NONVALUE_OP(Enumerator, ...) case Op::Enumerator:
#define BTOR2_SIGNAL_OP(Enumerator, ...) case Op::Enumerator:
#define BTOR2_CONSTANT_OP(Enumerator, ...) case Op::Enumerator:
#define BTOR2_ARRAY_OP(Enumerator, ...) case Op::Enumerator:
#include "norvex/btor2/Ops.def"
    return false;
  }
  llvm_unreachable("every operator has its identities");
}

const Node &WordGraph::getOperatorNode(Op Kind, unsigned Width, unsigned Upper,
                                       unsigned Lower) {
  std::unique_ptr<Node> &N = Operators[{unsigned(Kind), Width, Upper, Lower}];
  if (!N) {
    N = std::make_unique<Node>();
    N->Id = 0;
    N->Kind = Kind;
    N->Width = Width;
    N->Line = 0;
    N->Upper = Upper;
    N->Lower = Lower;
  }
  return *N;
}

WordRef WordGraph::makeSlice(WordRef A, unsigned Upper, unsigned Lower) {
  return make(getOperatorNode(Op::Slice, Upper - Lower + 1, Upper, Lower), {A});
}

WordRef WordGraph::makeExtension(Op Kind, WordRef A, unsigned Width) {
  return make(getOperatorNode(Kind, Width), {A});
}

std::pair<WordRef, std::optional<WordRef>>
WordGraph::splitConstant(WordRef X, Op Kind) const {
  const Node *Inner = isNegated(X) ? nullptr : getOperator(getIndex(X));
  if (!Inner || Inner->Kind != Kind)
    return {X, std::nullopt};
  ArrayRef<WordRef> In = getArgs(getIndex(X));
  if (isConstant(In[1]))
    return {In[0], In[1]};
  if (isConstant(In[0]))
    return {In[1], In[0]};
  return {X, std::nullopt};
}

/// The exponent of constant \p V if it is a power of two.
static std::optional<unsigned> exactLog2(const APInt &V) {
  if (!V.isPowerOf2())
    return std::nullopt;
  return V.logBase2();
}

bool WordGraph::rewriteSlice(const Node &N, WordRef A, WordRef &Result) {
  // The bits of a negation are the negated bits.
  if (isNegated(A)) {
    Result = negate(makeSlice(A ^ 1, N.Upper, N.Lower));
    return true;
  }
  const Node *Inner = getOperator(getIndex(A));
  if (!Inner)
    return false;
  // A copy: making a word may move the graph's words.
  SmallVector<WordRef, 3> In(getArgs(getIndex(A)));
  unsigned Upper = N.Upper, Lower = N.Lower;
  switch (Inner->Kind) {
  case Op::Slice:
    Result = makeSlice(In[0], Upper + Inner->Lower, Lower + Inner->Lower);
    return true;
  case Op::Concat: {
    // The low operand is the second.
    unsigned Low = getWidth(In[1]);
    if (Upper < Low)
      Result = makeSlice(In[1], Upper, Lower);
    else if (Lower >= Low)
      Result = makeSlice(In[0], Upper - Low, Lower - Low);
    else
      Result = make(
          getOperatorNode(Op::Concat, N.Width),
          {makeSlice(In[0], Upper - Low, 0), makeSlice(In[1], Low - 1, Lower)});
    return true;
  }
  case Op::Uext:
  case Op::Sext: {
    unsigned Narrow = getWidth(In[0]);
    if (Upper < Narrow) {
      Result = makeSlice(In[0], Upper, Lower);
      return true;
    }
    if (Inner->Kind == Op::Uext) {
      Result =
          Lower >= Narrow
              ? zeros(N.Width)
              : makeExtension(Op::Uext, makeSlice(In[0], Narrow - 1, Lower),
                              N.Width);
      return true;
    }
    // Above the operand every bit is its sign bit.
    unsigned From = std::min(Lower, Narrow - 1);
    Result =
        makeExtension(Op::Sext, makeSlice(In[0], Narrow - 1, From), N.Width);
    return true;
  }
  default:
    return false;
  }
}

bool WordGraph::rewriteExtension(const Node &N, WordRef A, WordRef &Result) {
  const Node *Inner = isNegated(A) ? nullptr : getOperator(getIndex(A));
  if (!Inner)
    return false;
  // An extension of an extension extends the innermost word once; a sign
  // extension of a zero extension has a zero sign bit.
  bool Zero = Inner->Kind == Op::Uext &&
              getWidth(A) > getWidth(getArgs(getIndex(A))[0]);
  if (Inner->Kind == N.Kind || (N.Kind == Op::Sext && Zero)) {
    Result = makeExtension(Inner->Kind, getArgs(getIndex(A))[0], N.Width);
    return true;
  }
  return false;
}

bool WordGraph::rewriteIte(const Node &N, ArrayRef<WordRef> Args,
                           bool MayMoveIntoSum, WordRef &Result) {
  WordRef Cond = Args[0], Then = Args[1], Else = Args[2];
  // A choice on a negated condition is the swapped choice, so that both
  // are one word.
  if (isNegated(Cond)) {
    Result = make(N, {Cond ^ 1, Else, Then}, MayMoveIntoSum);
    return true;
  }
  if (N.Width == 1 && isConstant(Then) && isConstant(Else)) {
    // The arms differ, or the identities would have taken the choice.
    Result = getValue(Then).isOne() ? Cond : negate(Cond);
    return true;
  }
  // An arm that chooses again on the same condition takes one side.
  auto Inner = [&](WordRef Arm, bool ThenSide) -> std::optional<WordRef> {
    const Node *Choice = getOperator(getIndex(Arm));
    if (isNegated(Arm) || !Choice || Choice->Kind != Op::Ite ||
        getArgs(getIndex(Arm))[0] != Cond)
      return std::nullopt;
    return getArgs(getIndex(Arm))[ThenSide ? 1 : 2];
  };
  std::optional<WordRef> NewThen = Inner(Then, true),
                         NewElse = Inner(Else, false);
  if (NewThen || NewElse) {
    Result = make(N, {Cond, NewThen.value_or(Then), NewElse.value_or(Else)},
                  MayMoveIntoSum);
    return true;
  }
  if (!Opts.MoveIntoSums || !MayMoveIntoSum)
    return false;
  // ite(c, x + y, x) = x + ite(c, y, 0), and ite(c, x - y, x) likewise, on
  // either side of the choice: the choice then costs an AND a bit where it
  // cost a multiplexer, and a solver sees a counter's enable as its carry.
  for (bool SumFirst : {true, false}) {
    WordRef Sum = Args[SumFirst ? 1 : 2], Other = Args[SumFirst ? 2 : 1];
    const Node *Operator = getOperator(getIndex(Sum));
    if (isNegated(Sum) || !Operator ||
        (Operator->Kind != Op::Add && Operator->Kind != Op::Sub))
      continue;
    // A copy: making a word may move the graph's words.
    SmallVector<WordRef, 3> Terms(getArgs(getIndex(Sum)));
    unsigned Keep;
    if (Terms[0] == Other)
      Keep = 0;
    else if (Operator->Kind == Op::Add && Terms[1] == Other)
      Keep = 1;
    else
      continue;
    WordRef Zero = zeros(N.Width), Added = Terms[1 - Keep];
    WordRef Choice = make(N, SumFirst ? ArrayRef<WordRef>({Cond, Added, Zero})
                                      : ArrayRef<WordRef>({Cond, Zero, Added}));
    Result = make(getOperatorNode(Operator->Kind, N.Width), {Other, Choice});
    return true;
  }
  return false;
}

bool WordGraph::rewriteArithmetic(const Node &N, ArrayRef<WordRef> Args,
                                  WordRef &Result) {
  unsigned W = N.Width;
  WordRef A = Args[0], B = Args.size() > 1 ? Args[1] : 0;
  auto Set = [&](WordRef R) {
    Result = R;
    return true;
  };
  auto Zero = [&](WordRef X) {
    return make(getOperatorNode(Op::Eq, 1), {X, zeros(getWidth(X))});
  };
  auto Ite = [&](WordRef C, WordRef T, WordRef E) {
    return make(getOperatorNode(Op::Ite, W), {C, T, E});
  };
  // x divided by a zero divisor, or a zero dividend divided by x.
  auto ZeroDividend = [&](WordRef X) {
    return Ite(Zero(X), ones(W), zeros(W));
  };
  switch (N.Kind) {
  case Op::Mul:
    // A product by a power of two is a shift, by all ones a negation, and
    // constant factors gather: (x * c) * d = x * (c * d).
    if (isConstant(A))
      std::swap(A, B);
    if (!isConstant(B))
      return false;
    if (std::optional<unsigned> K = exactLog2(getValue(B)))
      return Set(make(getOperatorNode(Op::Concat, W),
                      {makeSlice(A, W - 1 - *K, 0), zeros(*K)}));
    if (getValue(B).isAllOnes())
      return Set(make(getOperatorNode(Op::Neg, W), {A}));
    if (auto [X, C] = splitConstant(A, Op::Mul); C)
      return Set(make(N, {X, makeConstant(getValue(B) * getValue(*C))}));
    return false;
  case Op::Udiv:
  case Op::Sdiv:
    if (isZero(A))
      return Set(ZeroDividend(B));
    if (A == B)
      return Set(Ite(Zero(A), ones(W), makeConstant(APInt(W, 1))));
    if (!isConstant(B))
      return false;
    if (N.Kind == Op::Udiv) {
      if (isZero(B))
        return Set(ones(W));
      if (std::optional<unsigned> K = exactLog2(getValue(B)))
        return Set(makeExtension(Op::Uext, makeSlice(A, W - 1, *K), W));
      return false;
    }
    // Signed: by zero, 1 for a negative dividend and all ones otherwise; by
    // all ones, the negation.
    if (isZero(B))
      return Set(
          Ite(makeSlice(A, W - 1, W - 1), makeConstant(APInt(W, 1)), ones(W)));
    if (getValue(B).isOne())
      return Set(A);
    if (getValue(B).isAllOnes())
      return Set(make(getOperatorNode(Op::Neg, W), {A}));
    return false;
  case Op::Urem:
  case Op::Srem:
  case Op::Smod:
    // A zero remainder: of zero, of a word by itself, by 1 (and, signed, by
    // all ones); the dividend by zero.
    if (isZero(A) || A == B)
      return Set(zeros(W));
    if (!isConstant(B))
      return false;
    if (isZero(B))
      return Set(A);
    if (getValue(B).isOne() || (N.Kind != Op::Urem && getValue(B).isAllOnes()))
      return Set(zeros(W));
    if (std::optional<unsigned> K = exactLog2(getValue(B));
        K && N.Kind == Op::Urem)
      return Set(makeExtension(Op::Uext, makeSlice(A, *K - 1, 0), W));
    return false;
  case Op::Sll:
  case Op::Srl:
  case Op::Sra: {
    // A shift by a constant is a slice and its extension, so that it is the
    // same word as a product or quotient by a power of two.
    if (!isConstant(B))
      return false;
    const APInt &Amount = getValue(B);
    if (Amount.isZero())
      return Set(A);
    if (Amount.uge(W))
      return Set(N.Kind == Op::Sra
                     ? makeExtension(Op::Sext, makeSlice(A, W - 1, W - 1), W)
                     : zeros(W));
    unsigned Shift = Amount.getZExtValue();
    if (N.Kind == Op::Sll)
      return Set(make(getOperatorNode(Op::Concat, W),
                      {makeSlice(A, W - 1 - Shift, 0), zeros(Shift)}));
    return Set(makeExtension(N.Kind == Op::Srl ? Op::Uext : Op::Sext,
                             makeSlice(A, W - 1, Shift), W));
  }
  case Op::Inc:
  case Op::Dec:
    // One kind of sum, so that constants gather.
    return Set(
        make(getOperatorNode(Op::Add, W),
             {A, N.Kind == Op::Inc ? makeConstant(APInt(W, 1)) : ones(W)}));
  case Op::Sub:
    if (isConstant(B))
      return Set(
          make(getOperatorNode(Op::Add, W), {A, makeConstant(-getValue(B))}));
    return false;
  case Op::Add:
    // Constants gather: (x + c) + d = x + (c + d).
    if (isConstant(A))
      std::swap(A, B);
    if (!isConstant(B))
      return false;
    if (auto [X, C] = splitConstant(A, Op::Add); C)
      return Set(make(N, {X, makeConstant(getValue(B) + getValue(*C))}));
    return false;
  default:
    return false;
  }
}

bool WordGraph::rewrite(const Node &N, ArrayRef<WordRef> Args,
                        bool MayMoveIntoSum, WordRef &Result) {
  switch (N.Kind) {
  case Op::Ite:
    return rewriteIte(N, Args, MayMoveIntoSum, Result);
  case Op::Slice:
    return rewriteSlice(N, Args[0], Result);
  case Op::Uext:
  case Op::Sext:
    return rewriteExtension(N, Args[0], Result);
  default:
    return rewriteArithmetic(N, Args, Result);
  }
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
    if (simplify(N, Args, Result) || rewrite(N, Args, MayMoveIntoSum, Result))
      return Result;
  }
  KnownBits K(N.Width);
  APInt Bound = APInt::getAllOnes(N.Width);
  if (Opts.Fold) {
    SmallVector<KnownBits, 3> ArgBits;
    for (WordRef A : Args)
      ArgBits.push_back(getKnownBits(A));
    K = transfer(N, ArgBits);
    // The bits above the bound's highest one are zero, and the bound is at
    // most what the known zeros allow.
    Bound = APIntOps::umin(transferMax(N, Args), ~K.Zero);
    K.Zero.setBitsFrom(Bound.getActiveBits());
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
  return add(W, std::move(K), std::move(Bound));
}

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
