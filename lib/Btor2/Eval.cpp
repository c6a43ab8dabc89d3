//===- Eval.cpp - Concrete evaluation of BTOR2 models ---------------------===//
///
/// \file
/// The operators on llvm::APInt. The signed division family is written out
/// from the unsigned operations exactly as SMT-LIB defines it, and the
/// overflow predicates compare against the result in a wider width, so no
/// case relies on what APInt does at its own edges.
///
//===----------------------------------------------------------------------===//

#include "norvex/btor2/Eval.h"
#include "llvm/ADT/SmallVector.h"
#include "llvm/Support/ErrorHandling.h"
#include <optional>

using namespace llvm;
using namespace norvex::btor2;

namespace {

APInt fromBool(bool B) { return APInt(1, B ? 1 : 0); }

/// bvudiv: division by zero gives all ones.
APInt udivTotal(const APInt &A, const APInt &B) {
  return B.isZero() ? APInt::getAllOnes(A.getBitWidth()) : A.udiv(B);
}

/// bvurem: remainder by zero gives the dividend.
APInt uremTotal(const APInt &A, const APInt &B) {
  return B.isZero() ? A : A.urem(B);
}

// Divides the magnitudes and negates the quotient when the signs differ, so it rounds toward zero.
// A zero divisor counts as non-negative: -7 / 0 negates all ones and gives 1, while 7 / 0 keeps
// all ones. Negating the minimum wraps to itself, which read unsigned is its magnitude: at 4 bits,
// -8 / -1 becomes 8 / 1 and stays at the pattern 1000.
APInt sdivTotal(const APInt &A, const APInt &B) {
  bool NegA = A.isNegative(), NegB = B.isNegative();
  APInt Q = udivTotal(NegA ? -A : A, NegB ? -B : B);
  return NegA != NegB ? -Q : Q;
}

// The remainder takes the sign of the dividend: -7 by 2 gives 1 from the magnitudes, then -1. With
// a zero divisor the magnitude of A comes back and regains its sign, so the result is A.
APInt sremTotal(const APInt &A, const APInt &B) {
  bool NegA = A.isNegative(), NegB = B.isNegative();
  APInt R = uremTotal(NegA ? -A : A, NegB ? -B : B);
  return NegA ? -R : R;
}

// The result takes the sign of the divisor, unlike sremTotal.
APInt smodTotal(const APInt &A, const APInt &B) {
  bool NegA = A.isNegative(), NegB = B.isNegative();
  APInt U = uremTotal(NegA ? -A : A, NegB ? -B : B);
  // A zero remainder has to leave here, as the adjustment below would turn it into B.
  if (U.isZero() || NegA == NegB)
    return NegA ? -U : U;
  // The signs differ, so the remainder moves by one divisor: -7 by 3 has U = 1 and gives 3 - 1 =
  // 2; 7 by -3 gives 1 + -3 = -2. For negative A and zero B this is 0 - U, which is A again.
  return NegA ? B - U : U + B;
}

/// The shift amount as a count below the width, or none when it is the
/// width or more.
std::optional<unsigned> shiftAmount(const APInt &B) {
  // Compared at full precision before the narrowing below, so an amount of more than 64 bits never
  // reaches getZExtValue. The width is taken from B, so B must be as wide as the shifted value.
  if (B.uge(B.getBitWidth()))
    return std::nullopt;
  return B.getZExtValue();
}

unsigned rotateAmount(const APInt &B) {
  unsigned Width = B.getBitWidth();
  // The modulus fits its own type because a width W is always below 2^W. An 8-bit rotation by 10
  // becomes one by 2.
  return B.urem(APInt(Width, Width)).getZExtValue();
}

/// Whether the exact result \p Wide, computed in a wider width, differs from
/// the \p Width-bit result read as signed (\p Signed) or unsigned.
bool overflows(const APInt &Wide, unsigned Width, bool Signed) {
  // At 4 bits, 7 + 1 is 01000 in five bits and 1000 when cut. Sign extension gives 11000, a signed
  // overflow; zero extension gives 01000 back, so there is no unsigned one.
  APInt Narrow = Wide.trunc(Width);
  APInt Back = Signed ? Narrow.sext(Wide.getBitWidth())
                      : Narrow.zext(Wide.getBitWidth());
  return Back != Wide;
}

APInt evaluateBinary(Op Kind, const APInt &A, const APInt &B) {
  unsigned W = A.getBitWidth();
  switch (Kind) {
  case Op::Iff:
  case Op::Eq:
    return fromBool(A == B);
  case Op::Implies:
    // Meant for 1-bit operands: isOne tests for the value 1, not for any nonzero value.
    return fromBool(A.isZero() || B.isOne());
  case Op::Neq:
    return fromBool(A != B);
  case Op::Sgt:
    return fromBool(A.sgt(B));
  case Op::Sgte:
    return fromBool(A.sge(B));
  case Op::Slt:
    return fromBool(A.slt(B));
  case Op::Slte:
    return fromBool(A.sle(B));
  case Op::Ugt:
    return fromBool(A.ugt(B));
  case Op::Ugte:
    return fromBool(A.uge(B));
  case Op::Ult:
    return fromBool(A.ult(B));
  case Op::Ulte:
    return fromBool(A.ule(B));
  case Op::And:
    return A & B;
  case Op::Nand:
    return ~(A & B);
  case Op::Nor:
    return ~(A | B);
  case Op::Or:
    return A | B;
  case Op::Xnor:
    return ~(A ^ B);
  case Op::Xor:
    return A ^ B;
  case Op::Rol:
    return A.rotl(rotateAmount(B));
  case Op::Ror:
    return A.rotr(rotateAmount(B));
  case Op::Sll: {
    std::optional<unsigned> N = shiftAmount(B);
    return N ? A.shl(*N) : APInt::getZero(W);
  }
  case Op::Srl: {
    std::optional<unsigned> N = shiftAmount(B);
    return N ? A.lshr(*N) : APInt::getZero(W);
  }
  case Op::Sra: {
    std::optional<unsigned> N = shiftAmount(B);
    if (N)
      return A.ashr(*N);
    // Shifting out every bit leaves copies of the sign bit, so a negative value ends as all ones,
    // not zero.
    return A.isNegative() ? APInt::getAllOnes(W) : APInt::getZero(W);
  }
  case Op::Add:
    return A + B;
  case Op::Sub:
    return A - B;
  case Op::Mul:
    return A * B;
  case Op::Udiv:
    return udivTotal(A, B);
  case Op::Urem:
    return uremTotal(A, B);
  case Op::Sdiv:
    return sdivTotal(A, B);
  case Op::Srem:
    return sremTotal(A, B);
  case Op::Smod:
    return smodTotal(A, B);
  case Op::Saddo:
    // One extra bit holds any sum or difference of two W-bit numbers, so the wide result is exact.
    return fromBool(overflows(A.sext(W + 1) + B.sext(W + 1), W, true));
  case Op::Uaddo:
    return fromBool(overflows(A.zext(W + 1) + B.zext(W + 1), W, false));
  case Op::Ssubo:
    return fromBool(overflows(A.sext(W + 1) - B.sext(W + 1), W, true));
  case Op::Usubo:
    // An unsigned difference leaves the range exactly when it would be negative, so no wider width
    // is needed.
    return fromBool(A.ult(B));
  case Op::Smulo:
    // Twice the width holds any product: at 4 bits the largest signed one is -8 * -8 = 64, within
    // the 127 of 8 bits.
    return fromBool(overflows(A.sext(2 * W) * B.sext(2 * W), W, true));
  case Op::Umulo:
    return fromBool(overflows(A.zext(2 * W) * B.zext(2 * W), W, false));
  case Op::Sdivo:
    // The one quotient out of range: at 4 bits, -8 / -1 is 8, but the maximum is 7.
    return fromBool(A.isMinSignedValue() && B.isAllOnes());
  case Op::Concat:
    // A becomes the high bits: 10 and 01 give 1001.
    return A.concat(B);
#define BTOR2_OP(Enumerator, ...) case Op::Enumerator:
#define BTOR2_BINARY_OP(...)
#include "norvex/btor2/Ops.def"
    break;
  }
  llvm_unreachable("not a binary operator");
}

} // namespace

// Values is indexed by node, not by operand position. Negation is the bitwise complement over the
// full width, so 0011 becomes 1100, not the two's complement 1101.
APInt norvex::btor2::operandValue(Operand O, ArrayRef<APInt> Values) {
  const APInt &V = Values[O.Node];
  return O.Negated ? ~V : V;
}

APInt norvex::btor2::evaluateNode(const Node &N, ArrayRef<APInt> Values) {
  SmallVector<APInt, 3> Args;
  for (Operand O : N.Args)
    Args.push_back(operandValue(O, Values));
  return evaluateOperator(N, Args);
}

// Args already carry their negations, so N supplies only the kind, the constant, the result width
// and the slice bounds; N.Args is not read.
APInt norvex::btor2::evaluateOperator(const Node &N, ArrayRef<APInt> Args) {
  auto Arg = [&](unsigned I) -> const APInt & { return Args[I]; };
  switch (N.Kind) {
#define BTOR2_CONSTANT_OP(Enumerator, ...) case Op::Enumerator:
#include "norvex/btor2/Ops.def"
    return N.Value;
  case Op::Not:
    return ~Arg(0);
  case Op::Inc:
    return Arg(0) + 1;
  case Op::Dec:
    return Arg(0) - 1;
  case Op::Neg:
    return -Arg(0);
  case Op::Redand:
    return fromBool(Arg(0).isAllOnes());
  case Op::Redor:
    return fromBool(!Arg(0).isZero());
  case Op::Redxor:
    // The parity of the set bits: 1011 has three, which gives 1.
    return fromBool(Arg(0).popcount() % 2);
  case Op::Sext:
    // N.Width is the width of the result, not the number of bits added.
    return Arg(0).sext(N.Width);
  case Op::Uext:
    return Arg(0).zext(N.Width);
  case Op::Slice:
    // Both bounds are inclusive: 5 down to 2 takes four bits starting at bit 2.
    return Arg(0).extractBits(N.Upper - N.Lower + 1, N.Lower);
  case Op::Ite:
    return Arg(0).isOne() ? Arg(1) : Arg(2);
#define BTOR2_ARRAY_OP(Enumerator, ...) case Op::Enumerator:
#include "norvex/btor2/Ops.def"
    llvm_unreachable("arrays are evaluated by evaluateArrayNode");
#define BTOR2_BINARY_OP(Enumerator, ...) case Op::Enumerator:
#include "norvex/btor2/Ops.def"
    return evaluateBinary(N.Kind, Arg(0), Arg(1));
#define BTOR2_NONVALUE_OP(Enumerator, ...) case Op::Enumerator:
#define BTOR2_SIGNAL_OP(Enumerator, ...) case Op::Enumerator:
#include "norvex/btor2/Ops.def"
    break;
  }
  llvm_unreachable("not a value");
}

// The caller fills in the inputs and states first. One pass in index order is enough because
// operands refer to earlier nodes.
void norvex::btor2::evaluateStep(const Model &M, MutableArrayRef<APInt> Values,
                                 MutableArrayRef<ArrayValue> Arrays) {
  for (unsigned I = 0, E = M.Nodes.size(); I != E; ++I) {
    const Node &N = M.Nodes[I];
    // Leaves the caller's inputs and states untouched and passes over lines without a value, such
    // as sorts.
    if (!N.isValue() || N.Kind == Op::Input || N.Kind == Op::State)
      continue;
    // Arrays may be empty only for a model without array operators, since evaluateNode cannot
    // handle those.
    if (!Arrays.empty() && isArrayOperator(M, N))
      evaluateArrayNode(M, I, Values, Arrays);
    else
      Values[I] = evaluateNode(N, Values);
  }
}
