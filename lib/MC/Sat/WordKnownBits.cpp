//===- WordKnownBits.cpp - What every value of a word has -----------------===//
///
/// \file
/// The bits of each word that are the same whatever its fresh words hold,
/// and bounds on its unsigned value, from those of its operands: LLVM's
/// KnownBits for the bits, the operands' bounds for sums, products,
/// choices, extensions, concatenations and slices. A comparison whose
/// operands' ranges do not overlap (or, for an order, lie on one side of
/// each other) is a constant: so a counter that adds one a step from 0, or
/// restarts, is below the value it has not had time to reach.
///
//===----------------------------------------------------------------------===//

#include "Words.h"
#include "llvm/Support/ErrorHandling.h"
#include <algorithm>
#include <optional>
#include <utility>

using namespace llvm;
using namespace norvex::btor2;
using namespace norvex::mc;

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
  // A negated word is at most the complement of its known ones, and of
  // its lower bound.
  if (isNegated(W))
    return APIntOps::umin(~Known[getIndex(W)].One, ~Min[getIndex(W)]);
  return Max[getIndex(W)];
}

APInt WordGraph::getMinValue(WordRef W) const {
  // A negated word is at least the complement of the upper bound.
  if (isNegated(W))
    return ~Max[getIndex(W)];
  return Min[getIndex(W)];
}

void WordGraph::knowCommonBits(KnownBits &K, const APInt &Low,
                               const APInt &High) {
  if (Low.ugt(High))
    return;
  unsigned W = K.getBitWidth();
  APInt Shared = APInt::getHighBitsSet(W, W - (Low ^ High).getActiveBits());
  K.One |= Low & Shared;
  K.Zero |= ~Low & Shared;
}

std::pair<APInt, APInt> WordGraph::transferRange(const Node &N,
                                                 ArrayRef<WordRef> Args) const {
  unsigned W = N.Width;
  APInt Zero = APInt::getZero(W);
  if (!Opts.Bounds)
    return {Zero, transferMax(N, Args)};
  auto Lo = [&](unsigned I) { return getMinValue(Args[I]); };
  auto Hi = [&](unsigned I) { return getMaxValue(Args[I]); };
  switch (N.Kind) {
  case Op::Or:
    return {APIntOps::umax(Lo(0), Lo(1)), transferMax(N, Args)};
  case Op::Add: {
    // When the smallest and the largest sums both wrap, or neither does,
    // every sum between them does the same.
    bool LowOverflow = false, HighOverflow = false;
    APInt Low = Lo(0).uadd_ov(Lo(1), LowOverflow);
    APInt High = Hi(0).uadd_ov(Hi(1), HighOverflow);
    if (LowOverflow != HighOverflow)
      return {Zero, APInt::getAllOnes(W)};
    return {Low, High};
  }
  case Op::Mul: {
    bool Overflow = false;
    APInt High = Hi(0).umul_ov(Hi(1), Overflow);
    if (Overflow)
      return {Zero, APInt::getAllOnes(W)};
    return {Lo(0) * Lo(1), High};
  }
  case Op::Ite:
    return {APIntOps::umin(Lo(1), Lo(2)), APIntOps::umax(Hi(1), Hi(2))};
  case Op::Uext:
    return {Lo(0).zext(W), Hi(0).zext(W)};
  case Op::Sext: {
    // Within one half of the operand's range, extension keeps the order.
    if (Lo(0).isSignBitSet() != Hi(0).isSignBitSet())
      return {Zero, APInt::getAllOnes(W)};
    return {Lo(0).sext(W), Hi(0).sext(W)};
  }
  case Op::Concat: {
    unsigned Low = getWidth(Args[1]);
    return {Lo(0).zext(W).shl(Low) | Lo(1).zext(W),
            Hi(0).zext(W).shl(Low) | Hi(1).zext(W)};
  }
  case Op::Slice: {
    APInt Shifted = Hi(0).lshr(N.Lower);
    if (Shifted.getActiveBits() > W)
      return {Zero, APInt::getAllOnes(W)};
    return {Lo(0).lshr(N.Lower).trunc(W), Shifted.trunc(W)};
  }
  default:
    return {Zero, transferMax(N, Args)};
  }
}

std::optional<bool> WordGraph::compareRanges(const Node &N,
                                             ArrayRef<WordRef> Args) const {
  if (Args.size() != 2 || N.Width != 1)
    return std::nullopt;
  APInt LA = getMinValue(Args[0]), HA = getMaxValue(Args[0]);
  APInt LB = getMinValue(Args[1]), HB = getMaxValue(Args[1]);
  // A < B on every value, or A >= B on every value.
  auto Less = [](const APInt &HighA, const APInt &LowB, const APInt &LowA,
                 const APInt &HighB, bool Signed) -> std::optional<bool> {
    if (Signed ? HighA.slt(LowB) : HighA.ult(LowB))
      return true;
    if (Signed ? LowA.sge(HighB) : LowA.uge(HighB))
      return false;
    return std::nullopt;
  };
  auto Not = [](std::optional<bool> B) -> std::optional<bool> {
    if (!B)
      return std::nullopt;
    return !*B;
  };
  // A signed order needs each range within one half, where it agrees with
  // the unsigned order.
  bool Halves = LA.isSignBitSet() == HA.isSignBitSet() &&
                LB.isSignBitSet() == HB.isSignBitSet();
  switch (N.Kind) {
  case Op::Eq:
  case Op::Iff:
  case Op::Neq: {
    if (!HA.ult(LB) && !HB.ult(LA))
      return std::nullopt;
    return N.Kind == Op::Neq;
  }
  case Op::Ult:
    return Less(HA, LB, LA, HB, false);
  case Op::Ugte:
    return Not(Less(HA, LB, LA, HB, false));
  case Op::Ugt:
    return Less(HB, LA, LB, HA, false);
  case Op::Ulte:
    return Not(Less(HB, LA, LB, HA, false));
  case Op::Slt:
  case Op::Sgte:
  case Op::Sgt:
  case Op::Slte: {
    if (!Halves)
      return std::nullopt;
    bool Swap = N.Kind == Op::Sgt || N.Kind == Op::Slte;
    std::optional<bool> R =
        Swap ? Less(HB, LA, LB, HA, true) : Less(HA, LB, LA, HB, true);
    return N.Kind == Op::Slt || N.Kind == Op::Sgt ? R : Not(R);
  }
  default:
    return std::nullopt;
  }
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
