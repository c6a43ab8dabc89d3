//===- Z3Encoder.cpp - BTOR2 models as Z3 bit-vector terms ---------------===//
///
/// \file
/// The operators as Z3 terms. Comparisons and predicates become 1-bit
/// vectors through an if-then-else; rotations by a variable amount are two
/// shifts by the amount modulo the width; the overflow predicates compare
/// against the result in a wider width, as the evaluator does. Arrays are
/// Z3 arrays from bit-vectors to bit-vectors: read and write are select and
/// store, and an array state that starts from one element value is a
/// constant array.
///
//===----------------------------------------------------------------------===//

#include "Z3Encoder.h"
#include "Core/FrameBuilder.h"
#include "norvex/btor2/Eval.h"
#include "llvm/ADT/STLExtras.h"
#include "llvm/ADT/SmallString.h"
#include "llvm/ADT/SmallVector.h"
#include "llvm/Support/ErrorHandling.h"
#include <memory>
#include <string>

using namespace llvm;
using namespace norvex::btor2;
using namespace norvex::mc;

namespace {

/// Whether the exact result \p Wide differs from its low \p Width bits read
/// back as signed (\p Signed) or unsigned.
z3::expr overflows(const z3::expr &Wide, unsigned Width, bool Signed) {
  unsigned Extra = Wide.get_sort().bv_size() - Width;
  z3::expr Narrow = Wide.extract(Width - 1, 0);
  z3::expr Back = Signed ? z3::sext(Narrow, Extra) : z3::zext(Narrow, Extra);
  return Back != Wide;
}

} // namespace

z3::expr Encoder::constant(const APInt &Value) const {
  // Bit by bit: decimal digits take time quadratic in the width.
  unsigned Width = Value.getBitWidth();
  std::unique_ptr<bool[]> Bits(new bool[Width]);
  for (unsigned I = 0; I != Width; ++I)
    Bits[I] = Value[I];
  return z3::to_expr(Ctx, Z3_mk_bv_numeral(Ctx, Width, Bits.get()));
}

z3::expr Encoder::fromBool(const z3::expr &B) const {
  return z3::ite(B, Ctx.bv_val(1, 1), Ctx.bv_val(0, 1));
}

Encoder::Slot Encoder::known(const APInt &Value) const {
  return {constant(Value), Value};
}

std::optional<APInt> Encoder::knownOperand(const StepSlots &Slots,
                                           Operand O) const {
  const std::optional<APInt> &V = Slots[O.Node].Known;
  if (!V || !O.Negated)
    return V;
  return ~*V;
}

Encoder::Slot Encoder::operandSlot(const StepSlots &Slots, Operand O) const {
  if (std::optional<APInt> V = knownOperand(Slots, O))
    return known(*V);
  return {operand(Slots, O), std::nullopt};
}

z3::expr Encoder::operand(const StepSlots &Slots, Operand O) const {
  const Slot &S = Slots[O.Node];
  if (!O.Negated)
    return S.Term;
  return S.Known ? constant(~*S.Known) : ~S.Term;
}

z3::expr Encoder::isTrue(const StepSlots &Slots, Operand O) const {
  if (std::optional<APInt> V = knownOperand(Slots, O))
    return Ctx.bool_val(V->isOne());
  return operand(Slots, O) == Ctx.bv_val(1, 1);
}

z3::expr Encoder::freshConstant(const Node &N, unsigned Step) const {
  std::string Name = (N.Kind == Op::Input ? "input" : "state") +
                     std::to_string(N.Id) + "@" + std::to_string(Step);
  if (N.isArray())
    return Ctx.constant(Name.c_str(), Ctx.array_sort(Ctx.bv_sort(N.IndexWidth),
                                                     Ctx.bv_sort(N.Width)));
  return Ctx.bv_const(Name.c_str(), N.Width);
}

z3::expr Encoder::encodeBinary(Op Kind, const z3::expr &A,
                               const z3::expr &B) const {
  unsigned W = A.get_sort().bv_size();
  auto Rotate = [&](bool Left) {
    z3::expr Width = Ctx.bv_val(W, W);
    z3::expr Amount = z3::urem(B, Width);
    z3::expr Back = Width - Amount;
    return Left ? (z3::shl(A, Amount) | z3::lshr(A, Back))
                : (z3::lshr(A, Amount) | z3::shl(A, Back));
  };
  switch (Kind) {
  case Op::Iff:
  case Op::Eq:
    return fromBool(A == B);
  case Op::Implies:
    return ~A | B;
  case Op::Neq:
    return fromBool(A != B);
  case Op::Sgt:
    return fromBool(z3::sgt(A, B));
  case Op::Sgte:
    return fromBool(z3::sge(A, B));
  case Op::Slt:
    return fromBool(z3::slt(A, B));
  case Op::Slte:
    return fromBool(z3::sle(A, B));
  case Op::Ugt:
    return fromBool(z3::ugt(A, B));
  case Op::Ugte:
    return fromBool(z3::uge(A, B));
  case Op::Ult:
    return fromBool(z3::ult(A, B));
  case Op::Ulte:
    return fromBool(z3::ule(A, B));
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
    return Rotate(true);
  case Op::Ror:
    return Rotate(false);
  case Op::Sll:
    return z3::shl(A, B);
  case Op::Srl:
    return z3::lshr(A, B);
  case Op::Sra:
    return z3::ashr(A, B);
  case Op::Add:
    return A + B;
  case Op::Sub:
    return A - B;
  case Op::Mul:
    return A * B;
  case Op::Udiv:
    return z3::udiv(A, B);
  case Op::Urem:
    return z3::urem(A, B);
  case Op::Sdiv:
    return A / B;
  case Op::Srem:
    return z3::srem(A, B);
  case Op::Smod:
    return z3::smod(A, B);
  case Op::Saddo:
    return fromBool(overflows(z3::sext(A, 1) + z3::sext(B, 1), W, true));
  case Op::Uaddo:
    return fromBool(overflows(z3::zext(A, 1) + z3::zext(B, 1), W, false));
  case Op::Ssubo:
    return fromBool(overflows(z3::sext(A, 1) - z3::sext(B, 1), W, true));
  case Op::Usubo:
    return fromBool(z3::ult(A, B));
  case Op::Smulo:
    return fromBool(overflows(z3::sext(A, W) * z3::sext(B, W), W, true));
  case Op::Umulo:
    return fromBool(overflows(z3::zext(A, W) * z3::zext(B, W), W, false));
  case Op::Sdivo:
    return fromBool(A == constant(APInt::getSignedMinValue(W)) &&
                    B == constant(APInt::getAllOnes(W)));
  case Op::Concat:
    return z3::concat(A, B);
#define BTOR2_OP(Enumerator, ...) case Op::Enumerator:
#define BTOR2_BINARY_OP(...)
#include "norvex/btor2/Ops.def"
    break;
  }
  llvm_unreachable("not a binary operator");
}

z3::expr Encoder::parity(const z3::expr &A) const {
  // The upper half xored onto the lower one, until one bit is left: a term
  // of a size logarithmic in the width, where a chain of one extract per bit
  // makes Z3 slow to build, to solve and to free.
  z3::expr Folded = A;
  for (unsigned W = A.get_sort().bv_size(); W > 1;) {
    unsigned Half = W / 2;
    z3::expr Low = Folded.extract(Half - 1, 0);
    z3::expr High = Folded.extract(W - 1, Half);
    if (W % 2)
      Low = z3::zext(Low, 1);
    Folded = High ^ Low;
    W -= Half;
  }
  return Folded;
}

std::optional<Encoder::Slot> Encoder::simplify(const Node &N,
                                               const StepSlots &Slots) const {
  auto Known = [&](unsigned I) { return knownOperand(Slots, N.Args[I]); };
  auto Other = [&](unsigned I) { return operandSlot(Slots, N.Args[1 - I]); };
  if (N.Kind == Op::Ite) {
    if (std::optional<APInt> C = Known(0))
      return operandSlot(Slots, N.Args[C->isOne() ? 1 : 2]);
    return std::nullopt;
  }
  if (N.Kind != Op::And && N.Kind != Op::Or)
    return std::nullopt;
  // A zero (and) or all ones (or) decides the result; the other constant
  // leaves the other operand as it is.
  for (unsigned I = 0; I != 2; ++I) {
    std::optional<APInt> V = Known(I);
    if (!V)
      continue;
    bool Absorbs = N.Kind == Op::And ? V->isZero() : V->isAllOnes();
    if (Absorbs)
      return known(*V);
    if (N.Kind == Op::And ? V->isAllOnes() : V->isZero())
      return Other(I);
  }
  return std::nullopt;
}

Encoder::Slot Encoder::fold(const Node &N, const StepSlots &Slots) const {
  if (!Opts.Fold)
    return {encode(N, Slots), std::nullopt};
  SmallVector<APInt, 3> Args;
  for (Operand O : N.Args) {
    std::optional<APInt> V = knownOperand(Slots, O);
    if (!V)
      break;
    Args.push_back(std::move(*V));
  }
  if (Args.size() == N.Args.size())
    return known(evaluateOperator(N, Args));
  if (std::optional<Slot> S = simplify(N, Slots))
    return std::move(*S);
  return {encode(N, Slots), std::nullopt};
}

z3::expr Encoder::encode(const Node &N, const StepSlots &Slots) const {
  auto Arg = [&](unsigned I) { return operand(Slots, N.Args[I]); };
  // Arrays compare as Z3 arrays; bit-vectors as the other predicates.
  if ((N.Kind == Op::Eq || N.Kind == Op::Neq) &&
      M.Nodes[N.Args[0].Node].isArray())
    return N.Kind == Op::Eq ? fromBool(Arg(0) == Arg(1))
                            : fromBool(Arg(0) != Arg(1));
  switch (N.Kind) {
#define BTOR2_CONSTANT_OP(Enumerator, ...) case Op::Enumerator:
#include "norvex/btor2/Ops.def"
    return constant(N.Value);
  case Op::Not:
    return ~Arg(0);
  case Op::Inc:
    return Arg(0) + Ctx.bv_val(1, N.Width);
  case Op::Dec:
    return Arg(0) - Ctx.bv_val(1, N.Width);
  case Op::Neg:
    return -Arg(0);
  case Op::Redand:
    return z3::to_expr(Ctx, Z3_mk_bvredand(Ctx, Arg(0)));
  case Op::Redor:
    return z3::to_expr(Ctx, Z3_mk_bvredor(Ctx, Arg(0)));
  case Op::Redxor:
    return parity(Arg(0));
  case Op::Sext: {
    z3::expr A = Arg(0);
    return z3::sext(A, N.Width - A.get_sort().bv_size());
  }
  case Op::Uext: {
    z3::expr A = Arg(0);
    return z3::zext(A, N.Width - A.get_sort().bv_size());
  }
  case Op::Slice:
    return Arg(0).extract(N.Upper, N.Lower);
  case Op::Ite:
    return z3::ite(Arg(0) == Ctx.bv_val(1, 1), Arg(1), Arg(2));
  case Op::Read:
    return z3::select(Arg(0), Arg(1));
  case Op::Write:
    return z3::store(Arg(0), Arg(1), Arg(2));
#define BTOR2_BINARY_OP(Enumerator, ...) case Op::Enumerator:
#include "norvex/btor2/Ops.def"
    return encodeBinary(N.Kind, Arg(0), Arg(1));
#define BTOR2_NONVALUE_OP(Enumerator, ...) case Op::Enumerator:
#define BTOR2_SIGNAL_OP(Enumerator, ...) case Op::Enumerator:
#include "norvex/btor2/Ops.def"
    break;
  }
  llvm_unreachable("not a value");
}

Encoder::Encoder(z3::context &Ctx, const Model &M)
    : Encoder(Ctx, M, Options{/*Fold=*/true}) {}

Encoder::Encoder(z3::context &Ctx, const Model &M, Options Opts)
    : Ctx(Ctx), M(M), Opts(Opts) {}

Encoder::Slot Encoder::initSlot(const StepSlots &Slots,
                                const StateInfo &S) const {
  const Node &N = M.Nodes[S.Node];
  if (!N.isArray() || M.Nodes[S.Init->Node].isArray())
    return operandSlot(Slots, *S.Init);
  // One element value for every cell.
  return {z3::const_array(Ctx.bv_sort(N.IndexWidth), operand(Slots, *S.Init)),
          std::nullopt};
}

/// Makes a step of terms in the order every unrolling uses
/// (FrameBuilder.h).
struct Encoder::StepBuilder {
  const Encoder &E;
  Encoder::StepSlots &Slots;
  unsigned Step;
  z3::expr_vector &Facts;

  void makeValue(unsigned Index) { E.encodeNode(Slots, Step, Index); }
  bool makeState(const StateInfo &S, unsigned, StateSource Source) {
    E.encodeState(Slots, Step, S, Source, Facts);
    return true;
  }
  void equateInit(const StateInfo &S) {
    Facts.push_back(Slots[S.Node].Term == E.initSlot(Slots, S).Term);
  }
};

void Encoder::encodeNode(StepSlots &Slots, unsigned Step,
                         unsigned Index) const {
  const Node &N = M.Nodes[Index];
  if (N.Kind == Op::Input)
    Slots[Index].Term = freshConstant(N, Step);
  else
    Slots[Index] = fold(N, Slots);
}

void Encoder::encodeState(StepSlots &Slots, unsigned Step, const StateInfo &S,
                          StateSource Source, z3::expr_vector &Facts) const {
  const Node &N = M.Nodes[S.Node];
  switch (Source) {
  case StateSource::Next: {
    Slots[S.Node] = operandSlot(Steps.back(), *S.Next);
    if (Slots[S.Node].Known || !Opts.Fold)
      return;
    // A constant of its own, equated with the next value, rather than the
    // next value's term itself: on deep unrollings Z3's SAT and SMT
    // solvers alike take a fraction of the time when they can decide on
    // the states' bits (the SMT core over 100 times less on a 4000-line
    // controller).
    z3::expr Term = freshConstant(N, Step);
    Facts.push_back(Term == Slots[S.Node].Term);
    Slots[S.Node].Term = Term;
    return;
  }
  case StateSource::Init:
    Slots[S.Node] = initSlot(Slots, S);
    return;
  case StateSource::Fresh:
  case StateSource::InitEquation:
    Slots[S.Node].Term = freshConstant(N, Step);
    return;
  }
}

z3::expr Encoder::addStep() {
  unsigned Step = Steps.size();
  StepSlots Slots(M.Nodes.size(), Slot{z3::expr(Ctx), std::nullopt});
  z3::expr_vector Facts(Ctx);
  StepBuilder Builder{*this, Slots, Step, Facts};
  buildFrame(M, Step, Opts.FreeStart ? Start::Free : Start::Init, Builder,
             Opts.WholeModel);
  Steps.push_back(std::move(Slots));
  return z3::mk_and(Facts);
}

z3::expr Encoder::getConstraints(unsigned Step) const {
  z3::expr_vector Holds(Ctx);
  for (Operand C : M.Constraints) {
    z3::expr H = isTrue(Steps[Step], C);
    if (H.is_false())
      return H;
    if (!H.is_true())
      Holds.push_back(H);
  }
  return z3::mk_and(Holds);
}

z3::expr Encoder::getBad(unsigned Step, unsigned Index) const {
  return isTrue(Steps[Step], M.Bads[Index]);
}
