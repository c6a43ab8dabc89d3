//===- BitBlaster.cpp - BTOR2 operators as and-inverter graphs ------------===//
///
/// \file
/// The circuits of the operators. The signed division family is built from
/// the unsigned one on absolute values, as SMT-LIB defines it; the operators
/// of one family on the same operands share one divider. Restoring
/// division gives the SMT-LIB results for a zero divisor by itself (all
/// ones, and the dividend as remainder), and its partial remainders' high
/// bits are known zero, so that each subtractor is only as wide as the
/// partial remainder, beside whether the divisor has a bit above it. Shifts use
/// one stage per bit of the amount below the width's logarithm, and the bits
/// above it select the fill.
///
//===----------------------------------------------------------------------===//

#include "BitBlaster.h"
#include "llvm/ADT/STLExtras.h"
#include "llvm/Support/ErrorHandling.h"
#include "llvm/Support/MathExtras.h"
#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

using namespace llvm;
using namespace norvex::btor2;
using namespace norvex::mc;

// Translates one operator at a time: blast picks a builder by the node's kind, and the builders
// combine operand edges through the graph G. Most arithmetic rests on fullAdd, while magnitude
// comparisons use just the carry chain. Dividers are remembered across calls in Divisions, and
// fresh divisions also queue conditions that the caller has to collect with takeConditions and
// assert. Builders with two operands take their loop bounds from the first, so both need the same
// width.
Bits BitBlaster::constant(const APInt &Value) {
  Bits Out(Value.getBitWidth());
  for (unsigned I = 0, E = Value.getBitWidth(); I != E; ++I)
    Out[I] = Value[I] ? Aig::True : Aig::False;
  return Out;
}

// The carry of a full adder without its sum. The plain OR of A and B is enough here, so no
// exclusive or is built.
AigLit BitBlaster::majority(AigLit A, AigLit B, AigLit C) {
  return G.makeOr(G.makeAnd(A, B), G.makeAnd(C, G.makeOr(A, B)));
}

AigLit BitBlaster::carryOut(ArrayRef<AigLit> A, ArrayRef<AigLit> B,
                            AigLit Carry) {
  for (unsigned I = 0, E = A.size(); I != E; ++I)
    Carry = majority(A[I], B[I], Carry);
  return Carry;
}

// Reusing Both leaves two ANDs to make, where makeXor would build its own three.
AigLit BitBlaster::xorOf(AigLit A, AigLit B, AigLit Both) {
  return G.makeAnd(Aig::negate(Both),
                   Aig::negate(G.makeAnd(Aig::negate(A), Aig::negate(B))));
}

// Carry is the incoming carry on entry and the outgoing one on return, so callers chain calls
// through one variable.
AigLit BitBlaster::fullAdd(AigLit A, AigLit B, AigLit &Carry) {
  if (SharedXor) {
    AigLit Both = G.makeAnd(A, B);
    AigLit T = xorOf(A, B, Both);
    AigLit Through = G.makeAnd(Carry, T);
    AigLit Sum = xorOf(Carry, T, Through);
    // Overwritten after Sum, which still needs the incoming carry. With all three inputs 1, Both
    // is 1, T and Through are 0, and both sum and carry come out 1.
    Carry = G.makeOr(Both, Through);
    return Sum;
  }
  AigLit T = G.makeXor(A, B);
  AigLit Sum = G.makeXor(T, Carry);
  Carry = G.makeOr(G.makeAnd(A, B), G.makeAnd(Carry, T));
  return Sum;
}

// Ripples from bit 0 upwards and wraps at the width of A: in 4 bits, 9 + 8 gives 1 with a carry
// out of 1.
Bits BitBlaster::add(ArrayRef<AigLit> A, ArrayRef<AigLit> B, AigLit Carry,
                     AigLit *CarryOut) {
  Bits Out(A.size());
  for (unsigned I = 0, E = A.size(); I != E; ++I)
    Out[I] = fullAdd(A[I], B[I], Carry);
  if (CarryOut)
    *CarryOut = Carry;
  return Out;
}

Bits BitBlaster::invert(ArrayRef<AigLit> A) {
  Bits Out(A.size());
  for (unsigned I = 0, E = A.size(); I != E; ++I)
    Out[I] = Aig::negate(A[I]);
  return Out;
}

// A - B is A + ~B + 1, whose carry out is 1 exactly when A >= B. In 4 bits, 5 - 3 is 5 + 12 + 1 =
// 18, so 2 with a carry; 3 - 5 is 14 without one.
Bits BitBlaster::sub(ArrayRef<AigLit> A, ArrayRef<AigLit> B, AigLit *NoBorrow) {
  return add(A, invert(B), Aig::True, NoBorrow);
}

Bits BitBlaster::negative(ArrayRef<AigLit> A) {
  Bits Zero(A.size(), Aig::False);
  return sub(Zero, A);
}

Bits BitBlaster::ite(AigLit C, ArrayRef<AigLit> T, ArrayRef<AigLit> E) {
  Bits Out(T.size());
  for (unsigned I = 0, N = T.size(); I != N; ++I)
    Out[I] = G.makeIte(C, T[I], E[I]);
  return Out;
}

// The most negative value maps to itself, which is still right when read as unsigned: in 4 bits
// 1000 stays 1000, the magnitude 8.
Bits BitBlaster::absolute(ArrayRef<AigLit> A) {
  return ite(A.back(), negative(A), A);
}

AigLit BitBlaster::equal(ArrayRef<AigLit> A, ArrayRef<AigLit> B) {
  Bits Same(A.size());
  for (unsigned I = 0, E = A.size(); I != E; ++I)
    Same[I] = G.makeXnor(A[I], B[I]);
  return G.makeAndAll(Same);
}

AigLit BitBlaster::ult(ArrayRef<AigLit> A, ArrayRef<AigLit> B) {
  // A < B exactly when A + ~B + 1 has no carry out.
  unsigned First = G.getNumNodes();
  // In 4 bits, 3 < 5 computes 3 + 10 + 1 = 14, no carry, so true. Equal operands give 16, a carry,
  // so false.
  AigLit Carry = Aig::True;
  for (unsigned I = 0, E = A.size(); I != E; ++I)
    Carry = majority(A[I], Aig::negate(B[I]), Carry);
  // Covers just the nodes made since First, so the comparison's carry chain is marked and older
  // nodes it shares are not.
  if (Opts.PlainArithmetic)
    G.markPlain(First);
  return Aig::negate(Carry);
}

AigLit BitBlaster::slt(ArrayRef<AigLit> A, ArrayRef<AigLit> B) {
  // Flipping the sign bits maps the signed order onto the unsigned one.
  Bits FA(A.begin(), A.end()), FB(B.begin(), B.end());
  // In 4 bits, -1 (1111) becomes 7 and 1 (0001) becomes 9, so -1 < 1 holds unsigned as well.
  FA.back() = Aig::negate(FA.back());
  FB.back() = Aig::negate(FB.back());
  return ult(FA, FB);
}

// Splits in halves to keep the tree shallow. It needs at least one bit, because halving an empty
// list would not reach the base case.
AigLit BitBlaster::parity(ArrayRef<AigLit> A) {
  if (A.size() == 1)
    return A[0];
  size_t Half = A.size() / 2;
  return G.makeXor(parity(A.take_front(Half)), parity(A.drop_front(Half)));
}

Bits BitBlaster::mulRows(ArrayRef<AigLit> A, ArrayRef<AigLit> B) {
  unsigned W = A.size();
  Bits Acc(W, Aig::False);
  for (unsigned I = 0; I != W; ++I) {
    if (B[I] == Aig::False)
      continue;
    AigLit Carry = Aig::False;
    for (unsigned J = I; J != W; ++J)
      Acc[J] = fullAdd(Acc[J], G.makeAnd(A[J - I], B[I]), Carry);
  }
  return Acc;
}

Bits BitBlaster::mulColumns(ArrayRef<AigLit> A, ArrayRef<AigLit> B) {
  unsigned W = A.size();
  // The extra column receives the carries of the top one, and is not read.
  std::vector<std::deque<AigLit>> Columns(W + 1);
  for (unsigned I = 0; I != W; ++I)
    for (unsigned J = 0; I + J < W; ++J) {
      AigLit P = G.makeAnd(A[J], B[I]);
      if (P != Aig::False)
        Columns[I + J].push_back(P);
    }
  Bits Out(W, Aig::False);
  // Columns go from low to high because reducing one pushes its carries into the next, which must
  // have them all before its own turn.
  for (unsigned C = 0; C != W; ++C) {
    std::deque<AigLit> &Column = Columns[C];
    // Each step takes two or three edges of equal weight and puts one back, so the column shrinks
    // to at most one. Sums join at the back, so edges that have waited longest are added first,
    // which keeps the tree shallow.
    while (Column.size() > 1) {
      AigLit X = Column.front();
      Column.pop_front();
      AigLit Y = Column.front();
      Column.pop_front();
      // With just two edges left the carry in is false, and the full adder folds to a half adder.
      AigLit Carry = Aig::False;
      if (!Column.empty()) {
        Carry = Column.front();
        Column.pop_front();
      }
      Column.push_back(fullAdd(X, Y, Carry));
      Columns[C + 1].push_back(Carry);
    }
    if (!Column.empty())
      Out[C] = Column.front();
  }
  return Out;
}

Bits BitBlaster::mul(ArrayRef<AigLit> A, ArrayRef<AigLit> B) {
  // The operands in a fixed order, so that a * b and b * a share one
  // circuit.
  if (std::lexicographical_compare(B.begin(), B.end(), A.begin(), A.end()))
    std::swap(A, B);
  if (Opts.ConstantMultiplier) {
    auto NumConstant = [](ArrayRef<AigLit> X) {
      return count_if(X, [](AigLit L) { return Aig::isConstant(L); });
    };
    // B is the multiplier, whose constant zero bits are skipped. A tie keeps the order chosen
    // above, so a * b and b * a still meet in one circuit.
    if (NumConstant(A) > NumConstant(B))
      std::swap(A, B);
  }
  if (!Opts.PlainArithmetic)
    return Opts.ColumnMultiplier ? mulColumns(A, B) : mulRows(A, B);
  unsigned First = G.getNumNodes();
  // Set just while the product is built, so that adders elsewhere keep using makeXor.
  SharedXor = true;
  Bits Out = Opts.ColumnMultiplier ? mulColumns(A, B) : mulRows(A, B);
  SharedXor = false;
  G.markPlain(First);
  return Out;
}

void BitBlaster::divRem(ArrayRef<AigLit> A, ArrayRef<AigLit> B, Bits &Q,
                        Bits &R) {
  unsigned W = A.size();
  Q.assign(W, Aig::False);
  R.assign(W, Aig::False);
  if (Opts.LeanCircuits) {
    leanDivRem(A, B, Q, R);
    return;
  }
  for (unsigned I = W; I-- != 0;) {
    // The partial remainder shifted left with the next dividend bit. The
    // remainder is at most the dividend's bits above I, so below 2^(W-1-I):
    // nothing is shifted out, and after this step its bits from W - I up
    // are zero, which the graph is told.
    Bits Shifted(W);
    Shifted[0] = A[I];
    std::copy(R.begin(), R.end() - 1, Shifted.begin() + 1);
    AigLit Fits;
    Bits Difference = sub(Shifted, B, &Fits);
    Q[I] = Fits;
    R = ite(Fits, Difference, Shifted);
    std::fill(R.begin() + (W - I), R.end(), Aig::False);
  }
}

void BitBlaster::leanDivRem(ArrayRef<AigLit> A, ArrayRef<AigLit> B, Bits &Q,
                            Bits &R) {
  unsigned W = A.size();
  // AboveB[K]: a bit of the divisor at K or above is set.
  Bits AboveB(W + 1, Aig::False);
  for (unsigned K = W; K-- != 0;)
    AboveB[K] = G.makeOr(AboveB[K + 1], B[K]);
  for (unsigned I = W; I-- != 0;) {
    // The partial remainder shifted left with the next dividend bit has
    // only its low K bits live (see divRem), so the divisor fits it when
    // its own bits from K up are clear and its low bits fit.
    unsigned K = W - I;
    Bits Shifted(K);
    Shifted[0] = A[I];
    std::copy(R.begin(), R.begin() + (K - 1), Shifted.begin() + 1);
    AigLit NoBorrow;
    Bits Difference = sub(Shifted, B.take_front(K), &NoBorrow);
    AigLit Fits = G.makeAnd(NoBorrow, Aig::negate(AboveB[K]));
    Q[I] = Fits;
    Bits Live = ite(Fits, Difference, Shifted);
    std::copy(Live.begin(), Live.end(), R.begin());
  }
}

void BitBlaster::freshDivRem(ArrayRef<AigLit> A, ArrayRef<AigLit> B, Bits &Q,
                             Bits &R) {
  unsigned W = A.size();
  for (unsigned I = 0; I != W; ++I) {
    Q.push_back(G.makeInput());
    R.push_back(G.makeInput());
  }
  // In twice the width, q * b + r = a cannot wrap.
  auto Wide = [&](ArrayRef<AigLit> X) {
    Bits Out(X.begin(), X.end());
    Out.resize(2 * W, Aig::False);
    return Out;
  };
  AigLit Divides;
  if (Opts.LeanCircuits) {
    // q * b + r = a in the width, with neither the product nor the sum
    // wrapping.
    AigLit Wraps, Carry;
    Bits Product = mulOverflow(Q, B, Wraps);
    Bits Sum = add(Product, R, Aig::False, &Carry);
    Divides = G.makeAnd(G.makeAnd(equal(Sum, A), ult(R, B)),
                        Aig::negate(G.makeOr(Wraps, Carry)));
  } else {
    Bits Sum = add(mul(Wide(Q), Wide(B)), Wide(R), Aig::False);
    Divides = G.makeAnd(equal(Sum, Wide(A)), ult(R, B));
  }
  AigLit ByZero = G.makeAnd(G.makeAndAll(Q), equal(R, A));
  AigLit Zero = Aig::negate(G.makeOrAll(B));
  Conditions.push_back(G.makeIte(Zero, ByZero, Divides));
  FreshDivisions.push_back(
      {Bits(A.begin(), A.end()), Bits(B.begin(), B.end()), Q, R});
}

const BitBlaster::Division &BitBlaster::divide(bool Signed, ArrayRef<AigLit> A,
                                               ArrayRef<AigLit> B) {
  // The sign flag is part of the key, since the same edges need a different divider when read as
  // signed.
  DivisionKey Key{Signed, Bits(A.begin(), A.end()), Bits(B.begin(), B.end())};
  auto [It, Inserted] = Divisions.try_emplace(std::move(Key));
  if (!Inserted)
    return It->second;
  // A std::map keeps its elements in place, so this reference, and the one returned, survive later
  // insertions.
  Division &D = It->second;
  Bits X = Signed ? absolute(A) : Bits(A.begin(), A.end());
  Bits Y = Signed ? absolute(B) : Bits(B.begin(), B.end());
  // Tested on Y, after the absolute value, which folds to constants when B is constant. Such a
  // divisor gets the restoring divider even when fresh division is on.
  bool ConstantDivisor = all_of(Y, [](AigLit L) { return Aig::isConstant(L); });
  if (Opts.FreshDivision && !ConstantDivisor)
    freshDivRem(X, Y, D.Q, D.R);
  else
    divRem(X, Y, D.Q, D.R);
  return D;
}

Bits BitBlaster::signedDivRem(Op Kind, ArrayRef<AigLit> A, ArrayRef<AigLit> B) {
  AigLit NegA = A.back(), NegB = B.back();
  const Division &D = divide(/*Signed=*/true, A, B);
  const Bits &Q = D.Q, &R = D.R;
  if (Kind == Op::Sdiv)
    return ite(G.makeXor(NegA, NegB), negative(Q), Q);
  Bits SignedR = ite(NegA, negative(R), R);
  if (Kind == Op::Srem)
    return SignedR;
  // smod: a nonzero remainder of operands of different signs moves by the
  // divisor, so that the result takes the divisor's sign.
  AigLit Zero = Aig::negate(G.makeOrAll(R));
  AigLit Keep = G.makeOr(Zero, G.makeXnor(NegA, NegB));
  Bits Moved = Opts.LeanCircuits ? add(SignedR, B, Aig::False)
                                 : ite(NegA, sub(B, R), add(R, B, Aig::False));
  return ite(Keep, SignedR, Moved);
}

Bits BitBlaster::shift(Op Kind, ArrayRef<AigLit> A, ArrayRef<AigLit> B) {
  unsigned W = A.size();
  // Width 8 has three stages, moving by 1, 2 and 4, and an amount of 5 uses the first and last. At
  // width 6 the amounts 6 and 7 also pass through the stages, which then move every bit out.
  unsigned Stages = Log2_32_Ceil(W);
  AigLit Fill = Kind == Op::Sra ? A.back() : Aig::False;
  Bits R(A.begin(), A.end());
  for (unsigned J = 0; J != Stages; ++J) {
    unsigned D = 1u << J;
    Bits Next(W);
    for (unsigned T = 0; T != W; ++T) {
      AigLit Moved;
      if (Kind == Op::Sll)
        Moved = T >= D ? R[T - D] : Aig::False;
      else
        Moved = T + D < W ? R[T + D] : Fill;
      Next[T] = G.makeIte(B[J], Moved, R[T]);
    }
    R = std::move(Next);
  }
  // An amount with a bit set above the stages is the width or more.
  AigLit Over = G.makeOrAll(B.drop_front(Stages));
  for (AigLit &L : R)
    L = G.makeIte(Over, Fill, L);
  return R;
}

Bits BitBlaster::rotate(bool Left, ArrayRef<AigLit> A, ArrayRef<AigLit> B) {
  unsigned W = A.size();
  unsigned Stages = Log2_32_Ceil(W);
  Bits Amount(B.begin(), B.end());
  // For a power of two the low bits of the amount already are its remainder, and the stages ignore
  // the rest. At width 6 an amount of 8 has to be reduced to 2 first.
  if (!isPowerOf2_32(W)) {
    Bits Q;
    divRem(B, constant(APInt(W, W)), Q, Amount);
  }
  Bits R(A.begin(), A.end());
  for (unsigned J = 0; J != Stages; ++J) {
    unsigned D = (1u << J) % W;
    Bits Next(W);
    for (unsigned T = 0; T != W; ++T) {
      // Adding W before subtracting D keeps the unsigned index from wrapping below zero: at width
      // 8, bit 1 rotated left by 2 comes from bit 7.
      AigLit Moved = Left ? R[(T + W - D) % W] : R[(T + D) % W];
      Next[T] = G.makeIte(Amount[J], Moved, R[T]);
    }
    R = std::move(Next);
  }
  return R;
}

Bits BitBlaster::mulOverflow(ArrayRef<AigLit> A, ArrayRef<AigLit> B,
                             AigLit &Overflow) {
  unsigned W = A.size();
  // A partial product at bit W or above overflows. Without one, the
  // operands' leading bits sum below W and the product fits in W + 1 bits.
  Bits Overflows;
  AigLit HighA = Aig::False;
  for (unsigned I = 1; I < W; ++I) {
    HighA = G.makeOr(HighA, A[W - I]);
    Overflows.push_back(G.makeAnd(B[I], HighA));
  }
  Bits WideA(A.begin(), A.end()), WideB(B.begin(), B.end());
  WideA.push_back(Aig::False);
  WideB.push_back(Aig::False);
  Bits P = mul(WideA, WideB);
  Overflows.push_back(P.pop_back_val());
  Overflow = G.makeOrAll(Overflows);
  return P;
}

AigLit BitBlaster::umulo(ArrayRef<AigLit> A, ArrayRef<AigLit> B) {
  AigLit Overflow;
  mulOverflow(A, B, Overflow);
  return Overflow;
}

// A sum (a difference) overflows when its operands have the same sign
// (different signs) and its sign differs from theirs (from the minuend's).
// With such operands its sign is the carry into the top bit, which is all
// that the lean circuit makes.
AigLit BitBlaster::saddo(ArrayRef<AigLit> A, ArrayRef<AigLit> B) {
  AigLit Sign = Opts.LeanCircuits
                    ? carryOut(A.drop_back(), B.drop_back(), Aig::False)
                    : add(A, B, Aig::False).back();
  return G.makeAnd(G.makeXnor(A.back(), B.back()), G.makeXor(Sign, A.back()));
}

AigLit BitBlaster::ssubo(ArrayRef<AigLit> A, ArrayRef<AigLit> B) {
  AigLit Sign = Opts.LeanCircuits
                    ? carryOut(A.drop_back(), invert(B.drop_back()), Aig::True)
                    : sub(A, B).back();
  return G.makeAnd(G.makeXor(A.back(), B.back()), G.makeXor(Sign, A.back()));
}

AigLit BitBlaster::smulo(ArrayRef<AigLit> A, ArrayRef<AigLit> B) {
  unsigned W = A.size();
  // Each operand's bits but the sign, flipped where it is negative: a bit
  // I set there means a magnitude of 2^I or more. Two such bits I and J
  // with I + J >= W - 1 make a product of magnitude 2^(W-1) or more, and
  // past the range (2^(W-1) itself only from two positive powers of two).
  // Without such a pair the product's magnitude is at most 2^W, so the
  // product of the operands extended by one bit tells the rest: its top
  // two bits differ exactly where it is out of range.
  Bits Overflows;
  AigLit HighA = Aig::False;
  for (unsigned J = 1; J + 1 < W; ++J) {
    HighA = G.makeOr(HighA, G.makeXor(A[W - 1 - J], A.back()));
    Overflows.push_back(G.makeAnd(G.makeXor(B[J], B.back()), HighA));
  }
  Bits WideA(A.begin(), A.end()), WideB(B.begin(), B.end());
  WideA.push_back(A.back());
  WideB.push_back(B.back());
  Bits P = mul(WideA, WideB);
  Overflows.push_back(G.makeXor(P[W], P[W - 1]));
  return G.makeOrAll(Overflows);
}

Bits BitBlaster::blast(const Node &N, ArrayRef<ArrayRef<AigLit>> Args) {
  ArrayRef<AigLit> A = Args.empty() ? ArrayRef<AigLit>() : Args[0];
  ArrayRef<AigLit> B = Args.size() < 2 ? ArrayRef<AigLit>() : Args[1];
  unsigned W = A.size();
  auto Bitwise = [&](auto Gate) {
    Bits Out(W);
    for (unsigned I = 0; I != W; ++I)
      Out[I] = Gate(A[I], B[I]);
    return Out;
  };
  auto One = [](AigLit L) { return Bits{L}; };
  // Inputs, states and arrays are the backend's; the other lines have no
  // value.
  switch (N.Kind) {
#define BTOR2_NONVALUE_OP(Enumerator, ...) case Op::Enumerator:
#define BTOR2_SIGNAL_OP(Enumerator, ...) case Op::Enumerator:
#define BTOR2_ARRAY_OP(Enumerator, ...) case Op::Enumerator:
#include "norvex/btor2/Ops.def"
    break;
#define BTOR2_CONSTANT_OP(Enumerator, ...) case Op::Enumerator:
#include "norvex/btor2/Ops.def"
    return constant(N.Value);
  case Op::Not:
    return invert(A);
  case Op::Inc:
    return add(A, Bits(N.Width, Aig::False), Aig::True);
  case Op::Dec:
    return add(A, Bits(N.Width, Aig::True), Aig::False);
  case Op::Neg:
    return negative(A);
  case Op::Redand:
    return One(G.makeAndAll(A));
  case Op::Redor:
    return One(G.makeOrAll(A));
  case Op::Redxor:
    return One(parity(A));
  case Op::Sext:
  case Op::Uext: {
    Bits Out(A.begin(), A.end());
    Out.resize(N.Width, N.Kind == Op::Sext ? A.back() : Aig::False);
    return Out;
  }
  case Op::Slice:
    return Bits(A.slice(N.Lower, N.Upper - N.Lower + 1));
  case Op::Ite:
    return ite(A[0], B, Args[2]);
  case Op::Iff:
  case Op::Eq:
    return One(equal(A, B));
  case Op::Implies:
    return One(G.makeOr(Aig::negate(A[0]), B[0]));
  case Op::Neq:
    return One(Aig::negate(equal(A, B)));
  case Op::Sgt:
    return One(slt(B, A));
  case Op::Sgte:
    return One(Aig::negate(slt(A, B)));
  case Op::Slt:
    return One(slt(A, B));
  case Op::Slte:
    return One(Aig::negate(slt(B, A)));
  case Op::Ugt:
    return One(ult(B, A));
  case Op::Ugte:
    return One(Aig::negate(ult(A, B)));
  case Op::Ult:
    return One(ult(A, B));
  case Op::Ulte:
    return One(Aig::negate(ult(B, A)));
  case Op::And:
    return Bitwise([&](AigLit X, AigLit Y) { return G.makeAnd(X, Y); });
  case Op::Nand:
    return Bitwise(
        [&](AigLit X, AigLit Y) { return Aig::negate(G.makeAnd(X, Y)); });
  case Op::Nor:
    return Bitwise(
        [&](AigLit X, AigLit Y) { return Aig::negate(G.makeOr(X, Y)); });
  case Op::Or:
    return Bitwise([&](AigLit X, AigLit Y) { return G.makeOr(X, Y); });
  case Op::Xnor:
    return Bitwise([&](AigLit X, AigLit Y) { return G.makeXnor(X, Y); });
  case Op::Xor:
    return Bitwise([&](AigLit X, AigLit Y) { return G.makeXor(X, Y); });
  case Op::Rol:
    return rotate(/*Left=*/true, A, B);
  case Op::Ror:
    return rotate(/*Left=*/false, A, B);
  case Op::Sll:
  case Op::Sra:
  case Op::Srl:
    return shift(N.Kind, A, B);
  case Op::Add:
    return add(A, B, Aig::False);
  case Op::Sub:
    return sub(A, B);
  case Op::Mul:
    return mul(A, B);
  case Op::Udiv:
  case Op::Urem: {
    const Division &D = divide(/*Signed=*/false, A, B);
    return N.Kind == Op::Udiv ? D.Q : D.R;
  }
  case Op::Sdiv:
  case Op::Smod:
  case Op::Srem:
    return signedDivRem(N.Kind, A, B);
  case Op::Saddo:
    return One(saddo(A, B));
  case Op::Uaddo: {
    if (Opts.LeanCircuits)
      return One(carryOut(A, B, Aig::False));
    AigLit Carry;
    add(A, B, Aig::False, &Carry);
    return One(Carry);
  }
  case Op::Ssubo:
    return One(ssubo(A, B));
  case Op::Usubo:
    return One(ult(A, B));
  case Op::Smulo:
    return One(smulo(A, B));
  case Op::Umulo:
    return One(umulo(A, B));
  case Op::Sdivo: {
    Bits MinA(A.begin(), A.end());
    MinA.back() = Aig::negate(MinA.back());
    AigLit IsMin = Aig::negate(G.makeOrAll(MinA));
    return One(G.makeAnd(IsMin, G.makeAndAll(B)));
  }
  case Op::Concat: {
    Bits Out(B.begin(), B.end());
    Out.append(A.begin(), A.end());
    return Out;
  }
  }
  llvm_unreachable("not an operator or a constant");
}
