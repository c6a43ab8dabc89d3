//===- BitBlasterTest.cpp - The bit-blaster against the evaluator ---------===//
///
/// \file
/// Every operator's circuit is compared with the concrete evaluator, which
/// shares no code with it: on every operand value up to 4 bits, and on the
/// edge values (0, 1, all ones, the signed minimum and maximum) at widths
/// from 1 to 129 bits, with operands that are inputs of the graph or
/// constants folded through it; the overflow predicates and the divisions
/// also at every width from 1 to 129 on values near their edges. The graph
/// is simulated 64 assignments at a time.
///
//===----------------------------------------------------------------------===//

#include "OperatorCases.h"
#include <random>

using namespace llvm;
using namespace norvex::btor2;
using namespace norvex::mc;

namespace {

TEST(BitBlasterTest, EveryOperatorHasARowOrIsCheckedElsewhere) {
  // Every operator on bit-vectors is a row of Operators, with the arity of
  // its shape; constants, inputs, states and the lines that are not values
  // have no circuit of their own; read and write are the backend's, checked
  // by ArrayValueTest and the lit tests of arrays. Any other operator needs
  // checks of its own before it joins that list.
  const Op Elsewhere[] = {
#define BTOR2_OP(Enumerator, ...) Op::Enumerator,
#define BTOR2_UNARY_OP(...)
#define BTOR2_INDEXED_OP(...)
#define BTOR2_BINARY_OP(...)
#define BTOR2_TERNARY_OP(...)
#define BTOR2_ARRAY_OP(...)
#include "norvex/btor2/Ops.def"
      Op::Read,
      Op::Write,
  };
  for (unsigned I = 0; I != NumOps; ++I) {
    Op Kind = Op(I);
    unsigned Rows = count_if(Operators, [&](const OpCase &C) {
      return C.Kind == Kind && C.NumArgs == getArity(Kind);
    });
    EXPECT_EQ(Rows + is_contained(Elsewhere, Kind), 1u)
        << getOpName(Kind).str();
  }
}

TEST(BitBlasterTest, AgreesWithTheEvaluatorOnEveryValueUpToFourBits) {
  for (const Config &Cfg : Configs)
    for (const OpCase &C : Operators)
      for (unsigned W = 1; W <= (isBoolean(C.Kind) ? 1 : 4); ++W)
        checkCases(Cfg, C, W, allAssignments(C, W));
}

TEST(BitBlasterTest, AgreesWithTheEvaluatorOnEdgeValues) {
  // The default circuits, and products and comparisons made plain.
  for (const Config *Cfg : {&Configs[0], &Configs[3]})
    for (const OpCase &C : Operators)
      for (unsigned W : {1, 2, 7, 8, 63, 64, 65, 128, 129}) {
        if (isBoolean(C.Kind) && W != 1)
          continue;
        checkCases(*Cfg, C, W, edgeAssignments(C, W));
      }
}

TEST(BitBlasterTest, AgreesWithTheEvaluatorOnConstantOperands) {
  // Each operand in turn is a constant, so that its circuit folds; every
  // edge value of it is tried against every edge value of the others.
  for (const Config &Cfg : Configs)
    for (const OpCase &C : Operators)
      for (unsigned W : {1, 3, 8, 65}) {
        if (isBoolean(C.Kind) && W != 1)
          continue;
        std::vector<Assignment> Cases = edgeAssignments(C, W);
        for (unsigned I = 0; I != C.NumArgs; ++I)
          for (const APInt &V : edgeValues(argWidth(C, I, W))) {
            std::vector<Assignment> Same;
            for (const Assignment &A : Cases)
              if (A[I] == V)
                Same.push_back(A);
            checkCases(Cfg, C, W, Same, 1u << I);
          }
      }
}

/// Blasts \p Kinds, in order, on the same two input words of width \p W in
/// one graph without structural hashing; returns the AND nodes that each
/// one added and checks every result against the evaluator on the edge
/// values (a zero divisor, the signed minimum over minus one).
std::vector<unsigned> blastTogether(ArrayRef<Op> Kinds, unsigned W) {
  Aig G(Configs[1].Graph);
  BitBlaster B(G, Configs[1].Blaster);
  Bits X, Y;
  for (unsigned J = 0; J != W; ++J)
    X.push_back(G.makeInput());
  for (unsigned J = 0; J != W; ++J)
    Y.push_back(G.makeInput());
  ArrayRef<AigLit> Refs[] = {X, Y};
  std::vector<unsigned> Added;
  std::vector<Bits> Outs;
  for (Op Kind : Kinds) {
    unsigned Before = G.getNumNodes();
    Outs.push_back(B.blast(makeNode({Kind, 2}, W), Refs));
    Added.push_back(G.getNumNodes() - Before);
  }
  std::vector<Assignment> Cases = edgeAssignments({Kinds[0], 2}, W);
  std::vector<uint64_t> Values(G.getNumNodes(), 0);
  for (size_t P = 0; P != Cases.size(); ++P)
    for (unsigned J = 0; J != W; ++J) {
      if (Cases[P][0][J])
        Values[Aig::getVar(X[J])] |= uint64_t(1) << P;
      if (Cases[P][1][J])
        Values[Aig::getVar(Y[J])] |= uint64_t(1) << P;
    }
  G.simulate(Values);
  for (size_t K = 0; K != Kinds.size(); ++K)
    for (size_t P = 0; P != Cases.size(); ++P) {
      APInt Got(W, 0);
      for (unsigned J = 0; J != W; ++J)
        if (Aig::valueOf(Outs[K][J], Values) >> P & 1)
          Got.setBit(J);
      EXPECT_EQ(Got, evaluateOperator(makeNode({Kinds[K], 2}, W), Cases[P]))
          << describe({Kinds[K], 2}, Cases[P]);
    }
  return Added;
}

TEST(BitBlasterTest, DivisionsOfTheSameOperandsShareOneDivider) {
  // Without structural hashing only the blaster can share the divider: a
  // second operator of the family adds at most its sign fixes, far less
  // than the divider it would otherwise repeat.
  for (unsigned W : {1, 2, 8, 33}) {
    unsigned Alone = blastTogether({Op::Urem}, W)[0];
    std::vector<unsigned> Unsigned = blastTogether({Op::Udiv, Op::Urem}, W);
    EXPECT_EQ(Unsigned[1], 0u) << W;
    EXPECT_GE(Unsigned[0], Alone) << W;
    unsigned SignedAlone = blastTogether({Op::Srem}, W)[0];
    std::vector<unsigned> Signed =
        blastTogether({Op::Sdiv, Op::Srem, Op::Smod}, W);
    // At one or two bits the sign fixes are as large as the divider.
    if (W >= 8) {
      for (unsigned K : {1, 2})
        EXPECT_LT(Signed[K], SignedAlone / 2) << W;
    }
    // Unsigned and signed division of the same operands are different
    // circuits.
    std::vector<unsigned> Mixed = blastTogether({Op::Udiv, Op::Sdiv}, W);
    EXPECT_GT(Mixed[1], 0u) << W;
  }
}

/// Operand pairs of width \p W near where products overflow and where
/// quotient bits change: powers of two of exponents spread over the width,
/// one less and their negations, random values of that length, and random
/// pairs of any lengths.
std::vector<Assignment> nearEdges(unsigned W) {
  std::mt19937_64 Random(W);
  auto RandomValue = [&](unsigned Bits) {
    APInt V(W, 0);
    for (unsigned I = 0; I < Bits; I += 64)
      V.insertBits(APInt(64, Random()).trunc(std::min(64u, Bits - I)), I);
    return V;
  };
  std::vector<APInt> Values = edgeValues(W);
  for (unsigned I = 1; I < W; I += std::max(1u, W / 6)) {
    APInt P = APInt::getOneBitSet(W, I);
    for (const APInt &V : {P, P - 1, -P, RandomValue(I + 1)})
      Values.push_back(V);
  }
  std::vector<Assignment> Cases;
  for (const APInt &X : Values)
    for (const APInt &Y : Values)
      Cases.push_back({X, Y});
  for (unsigned K = 0; K != 128; ++K) {
    APInt X = RandomValue(1 + Random() % W);
    Cases.push_back({X, RandomValue(1 + Random() % W)});
  }
  return Cases;
}

TEST(BitBlasterTest, LeanCircuitsAgreeWithTheEvaluatorAtEveryWidth) {
  // The circuits that make only what their result reads, and the full
  // ones, on operands near the edges where a carry, an overflow or a
  // quotient bit changes.
  const Op Kinds[] = {Op::Uaddo, Op::Saddo, Op::Usubo, Op::Ssubo,
                      Op::Umulo, Op::Smulo, Op::Udiv,  Op::Urem,
                      Op::Sdiv,  Op::Srem,  Op::Smod};
  for (unsigned W = 1; W <= 129; ++W) {
    std::vector<Assignment> Cases = nearEdges(W);
    for (const Config *Cfg : {&Configs[0], &Configs[5]})
      for (Op Kind : Kinds)
        checkCases(*Cfg, {Kind, 2}, W, Cases);
  }
}

/// A fresh division's operands and a quotient and remainder for them.
struct Candidate {
  APInt A, B, Q, R;
};

/// Blasts a fresh division at width \p W and returns, for each of
/// \p Candidates, whether its condition holds for that quotient and
/// remainder.
std::vector<bool> freshDivisionHolds(bool Lean, unsigned W,
                                     ArrayRef<Candidate> Candidates) {
  Aig G(Configs[0].Graph);
  BitBlaster::Options Opts;
  Opts.FreshDivision = true;
  Opts.LeanCircuits = Lean;
  BitBlaster Blaster(G, Opts);
  Bits X, Y;
  for (unsigned J = 0; J != 2 * W; ++J)
    (J < W ? X : Y).push_back(G.makeInput());
  ArrayRef<AigLit> Refs[] = {X, Y};
  Blaster.blast(makeNode({Op::Udiv, 2}, W), Refs);
  std::vector<AigLit> Conditions = Blaster.takeConditions();
  std::vector<bool> Holds;
  if (Conditions.size() != 1 || Blaster.getFreshDivisions().size() != 1) {
    ADD_FAILURE() << "not one fresh division at width " << W;
    return Holds;
  }
  const BitBlaster::FreshDivision &D = Blaster.getFreshDivisions()[0];
  std::vector<uint64_t> Values;
  for (size_t First = 0; First < Candidates.size(); First += 64) {
    size_t Count = std::min<size_t>(64, Candidates.size() - First);
    Values.assign(G.getNumNodes(), 0);
    auto Set = [&](ArrayRef<AigLit> Lits, const APInt &V, size_t P) {
      for (unsigned J = 0; J != W; ++J)
        if (V[J])
          Values[Aig::getVar(Lits[J])] |= uint64_t(1) << P;
    };
    for (size_t P = 0; P != Count; ++P) {
      const Candidate &C = Candidates[First + P];
      Set(X, C.A, P);
      Set(Y, C.B, P);
      Set(D.Q, C.Q, P);
      Set(D.R, C.R, P);
    }
    G.simulate(Values);
    for (size_t P = 0; P != Count; ++P)
      Holds.push_back(Aig::valueOf(Conditions[0], Values) >> P & 1);
  }
  return Holds;
}

TEST(BitBlasterTest, FreshDivisionsHoldForTheirQuotientAndNoOther) {
  // The condition of a fresh division holds for the evaluator's quotient
  // and remainder, and fails for a quotient one more or a remainder one
  // more, for a quotient one less with a remainder not below the divisor,
  // for a quotient whose product with a power of two wraps to the same
  // value, and for a remainder whose sum with the product wraps.
  for (unsigned W = 1; W <= 129; W += W < 10 ? 1 : 17) {
    std::vector<Candidate> True, False;
    for (const Assignment &C : nearEdges(W)) {
      const APInt &A = C[0], &B = C[1];
      Node N = makeNode({Op::Udiv, 2}, W);
      APInt Q = evaluateOperator(N, C);
      N.Kind = Op::Urem;
      APInt R = evaluateOperator(N, C);
      True.push_back({A, B, Q, R});
      False.push_back({A, B, Q + 1, R});
      False.push_back({A, B, Q, R + 1});
      if (!Q.isZero() && !B.isZero())
        False.push_back({A, B, Q - 1, R + B});
      if (B.isPowerOf2() && !B.isOne())
        False.push_back(
            {A, B, Q + APInt::getOneBitSet(W, W - B.logBase2()), R});
    }
    // 1 * (2^W - 1) + (a + 1) wraps to a, and a + 1 is below the divisor.
    if (W >= 2)
      False.push_back(
          {APInt(W, 1), APInt::getAllOnes(W), APInt(W, 1), APInt(W, 2)});
    for (bool Lean : {true, false}) {
      std::vector<bool> Holds = freshDivisionHolds(Lean, W, True);
      EXPECT_EQ(count(Holds, true), True.size()) << W << " lean " << Lean;
      Holds = freshDivisionHolds(Lean, W, False);
      EXPECT_EQ(count(Holds, true), 0) << W << " lean " << Lean;
    }
  }
}

} // namespace
