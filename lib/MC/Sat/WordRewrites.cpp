//===- WordRewrites.cpp - Identities and rewrites of words ----------------===//
///
/// \file
/// What making a word tries once its operands are not all constant. An
/// identity (x & x, x + 0, ite(c, x, x), ...) only ever returns an operand
/// or a constant, so it never makes a word of its own; a rewrite (a choice
/// on a negated condition, a slice of a concatenation, a product by a power
/// of two, a shift by a constant, constants of a sum gathered, ...) makes
/// words through make, on operands no larger than its own.
///
//===----------------------------------------------------------------------===//

#include "Words.h"
#include "llvm/ADT/STLExtras.h"
#include "llvm/Support/ErrorHandling.h"
#include <algorithm>
#include <optional>
#include <utility>

using namespace llvm;
using namespace norvex::btor2;
using namespace norvex::mc;

/// Whether \p Kind is a bitwise operator of two operands.
static bool isBitwise(Op Kind) {
  switch (Kind) {
  case Op::And:
  case Op::Or:
  case Op::Xor:
  case Op::Nand:
  case Op::Nor:
  case Op::Xnor:
    return true;
  default:
    return false;
  }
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
  case Op::Ite: {
    // Not through a tree of choices, such as a table of constants, whose
    // every leaf would be sliced.
    auto IsChoice = [&](WordRef W) {
      const Node *Operator = getOperator(getIndex(W));
      return Operator && Operator->Kind == Op::Ite;
    };
    if (!Opts.SplitConcats || IsChoice(In[1]) || IsChoice(In[2]))
      return false;
    Result = make(
        getOperatorNode(Op::Ite, N.Width),
        {In[0], makeSlice(In[1], Upper, Lower), makeSlice(In[2], Upper, Lower)},
        /*MayMoveIntoSum=*/false);
    return true;
  }
  default:
    if (!Opts.SplitConcats || !isBitwise(Inner->Kind))
      return false;
    // The bits of a bitwise operator are the operator on its operands'
    // bits.
    Result =
        make(getOperatorNode(Inner->Kind, N.Width),
             {makeSlice(In[0], Upper, Lower), makeSlice(In[1], Upper, Lower)});
    return true;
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
  if (Opts.MoveIntoSums && MayMoveIntoSum && moveIntoSum(N, Args, Result))
    return true;
  return splitConcat(N, Args, Result);
}

bool WordGraph::moveIntoSum(const Node &N, ArrayRef<WordRef> Args,
                            WordRef &Result) {
  WordRef Cond = Args[0];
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

bool WordGraph::splitConcat(const Node &N, ArrayRef<WordRef> Args,
                            WordRef &Result) {
  if (!Opts.SplitConcats)
    return false;
  // The operands that are cut, past a choice's condition.
  ArrayRef<WordRef> Parts = Args.drop_front(N.Kind == Op::Ite ? 1 : 0);
  auto IsConcat = [&](WordRef W) {
    const Node *Operator = getOperator(getIndex(W));
    return Operator && Operator->Kind == Op::Concat;
  };
  auto It = find_if(Parts, IsConcat);
  if (It == Parts.end())
    return false;
  // Cut where the first concatenation's low operand ends; the slices of the
  // high part split again if another concatenation lies below them.
  unsigned Width = getWidth(*It);
  unsigned Low = getWidth(getArgs(getIndex(*It))[1]);
  SmallVector<WordRef, 3> High, Below;
  if (N.Kind == Op::Ite)
    High.push_back(Args[0]), Below.push_back(Args[0]);
  for (WordRef Part : SmallVector<WordRef, 3>(Parts)) {
    High.push_back(makeSlice(Part, Width - 1, Low));
    Below.push_back(makeSlice(Part, Low - 1, 0));
  }
  // Equal words are equal on both sides of the cut.
  bool Compare = N.Kind == Op::Eq || N.Kind == Op::Neq;
  WordRef Top = make(getOperatorNode(N.Kind, Compare ? 1 : Width - Low), High,
                     /*MayMoveIntoSum=*/false);
  WordRef Bottom = make(getOperatorNode(N.Kind, Compare ? 1 : Low), Below,
                        /*MayMoveIntoSum=*/false);
  Op Join = !Compare ? Op::Concat : N.Kind == Op::Eq ? Op::And : Op::Or;
  Result = make(getOperatorNode(Join, N.Width), {Top, Bottom});
  return true;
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
    if ((isBitwise(N.Kind) || N.Kind == Op::Eq || N.Kind == Op::Neq) &&
        splitConcat(N, Args, Result))
      return true;
    return rewriteArithmetic(N, Args, Result);
  }
}
