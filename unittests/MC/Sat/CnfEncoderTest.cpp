//===- CnfEncoderTest.cpp - The cones of a graph in CaDiCaL ---------------===//
///
/// \file
/// The clauses of a graph of ANDs, exclusive ors, multiplexers and plain
/// nodes, under each choice of halves, multiplexer clauses and order,
/// against the graph's simulation: an edge encoded alone and assumed true
/// under an assignment of the inputs is satisfiable exactly when the
/// simulation has it true; with both halves, the model gives every encoded
/// node its simulated value. Then the numbering of each order, and a stop
/// in the middle of a cone.
///
//===----------------------------------------------------------------------===//

#include "Sat/CnfEncoder.h"
#include "gtest/gtest.h"
#include <cstdlib>
#include <random>

using namespace llvm;
using namespace norvex::mc;

namespace {

/// A graph on four inputs whose later nodes are plain, and the edges to
/// check.
struct Circuit {
  Aig G;
  std::vector<AigLit> Inputs, Outputs;

  Circuit() {
    for (unsigned I = 0; I != 4; ++I)
      Inputs.push_back(G.makeInput());
    std::vector<AigLit> Pool = Inputs;
    std::mt19937 Random(7);
    auto Pick = [&] {
      AigLit L = Pool[Random() % Pool.size()];
      return Aig::negateIf(L, Random() % 2);
    };
    unsigned PlainFrom = 0;
    for (unsigned I = 0; I != 40; ++I) {
      if (I == 30)
        PlainFrom = G.getNumNodes();
      AigLit A = Pick(), B = Pick(), C = Pick();
      switch (I % 3) {
      case 0:
        Pool.push_back(G.makeAnd(A, B));
        break;
      case 1:
        Pool.push_back(G.makeXor(A, B));
        break;
      default:
        Pool.push_back(G.makeIte(A, B, C));
        break;
      }
    }
    G.markPlain(PlainFrom);
    Outputs.assign(Pool.begin() + Inputs.size(), Pool.end());
  }

  /// The simulation of input assignment \p Bits, bit I for input I.
  std::vector<uint64_t> simulate(unsigned Bits) const {
    std::vector<uint64_t> Values(G.getNumNodes(), 0);
    for (unsigned I = 0; I != Inputs.size(); ++I)
      Values[Aig::getVar(Inputs[I])] = (Bits >> I) & 1;
    G.simulate(Values);
    return Values;
  }
};

/// Both halves of every node and no multiplexer clauses, each node
/// numbered after its operands when \p OperandsFirst.
CnfEncoder::Options bothHalves(bool OperandsFirst) {
  CnfEncoder::Options Opts(/*Polarity=*/false, /*IteClauses=*/false);
  Opts.OperandsFirst = OperandsFirst;
  return Opts;
}

struct EncoderCase {
  const char *Name;
  CnfEncoder::Options Opts;
};

TEST(CnfEncoderTest, TheClausesAgreeWithTheSimulation) {
  Circuit C;
  for (EncoderCase Case :
       {EncoderCase{"polarity, multiplexers", {true, true}},
        EncoderCase{"polarity", {true, false}},
        EncoderCase{"both halves, multiplexers", {false, true}},
        EncoderCase{"both halves", {false, false}},
        EncoderCase{"both halves, operands first", bothHalves(true)}}) {
    SCOPED_TRACE(Case.Name);
    for (AigLit Out : C.Outputs) {
      for (AigLit L : {Out, Aig::negate(Out)}) {
        // A solver of its own: only the halves that this use needs.
        CnfEncoder Cnf(C.G, Case.Opts);
        CaDiCaL::Solver &S = Cnf.getSolver();
        int Lit = Cnf.encode(L);
        for (unsigned Bits = 0; Bits != 16; ++Bits) {
          std::vector<uint64_t> Values = C.simulate(Bits);
          for (unsigned I = 0; I != C.Inputs.size(); ++I)
            S.assume(Cnf.encode(Aig::negateIf(C.Inputs[I], !(Bits >> I & 1))));
          S.assume(Lit);
          bool True = Aig::valueOf(L, Values) & 1;
          ASSERT_EQ(S.solve(), True ? 10 : 20)
              << "edge " << L << ", inputs " << Bits;
          if (!True || Case.Opts.Polarity)
            continue;
          ArrayRef<int> Vars = Cnf.getVars();
          for (unsigned Var = 0; Var != Vars.size(); ++Var) {
            if (!Vars[Var])
              continue;
            EXPECT_EQ(S.val(Vars[Var]) > 0, Values[Var] & 1)
                << "node " << Var << ", inputs " << Bits;
          }
        }
      }
    }
  }
}

TEST(CnfEncoderTest, NumbersVariablesInTheOrderNodesReachIt) {
  Aig G;
  AigLit A = G.makeInput(), B = G.makeInput();
  AigLit X = G.makeAnd(A, B);
  bool Configured = false;
  CnfEncoder Cnf(G, CnfEncoder::Options(), [&](CaDiCaL::Solver &S) {
    // Options other than a few take effect only before any clause.
    Configured = S.set("elim", 0);
  });
  EXPECT_TRUE(Configured);
  EXPECT_EQ(Cnf.getNumVars(), 1);
  EXPECT_EQ(Cnf.getLit(X), 0);
  // The constant is variable 1, false.
  EXPECT_EQ(Cnf.encode(Aig::False), 1);
  EXPECT_EQ(Cnf.encode(Aig::True), -1);
  int Lit = Cnf.encode(Aig::negate(X));
  EXPECT_EQ(Lit, -2);
  EXPECT_EQ(Cnf.getLit(A) * Cnf.getLit(B), 12);
  // A variable of no node comes after them, and the next node after it.
  EXPECT_EQ(Cnf.makeVar(), 5);
  AigLit Y = G.makeAnd(A, Aig::negate(B));
  EXPECT_EQ(Cnf.getLit(Y), 0);
  EXPECT_EQ(Cnf.encode(Y), 6);
  EXPECT_EQ(Cnf.getNumVars(), 6);
  EXPECT_EQ(Cnf.getVars().size(), G.getNumNodes());
  CaDiCaL::Solver &S = Cnf.getSolver();
  S.assume(Cnf.encode(Aig::False));
  EXPECT_EQ(S.solve(), 20);
  // X and Y cannot both hold.
  S.assume(Cnf.encode(X));
  S.assume(Cnf.encode(Y));
  EXPECT_EQ(S.solve(), 20);
  S.assume(Cnf.encode(Y));
  EXPECT_EQ(S.solve(), 10);
  EXPECT_GT(S.val(Cnf.getLit(A)), 0);
  EXPECT_LT(S.val(Cnf.getLit(B)), 0);
}

TEST(CnfEncoderTest, NumbersOperandsFirstOnRequest) {
  Circuit C;
  CnfEncoder Cnf(C.G, bothHalves(true));
  for (AigLit Out : C.Outputs) {
    // Each call numbers its root last, after every node of its cone.
    int Before = Cnf.getNumVars();
    int Lit = Cnf.encode(Out);
    ASSERT_NE(Lit, 0);
    if (Cnf.getNumVars() != Before) {
      EXPECT_EQ(std::abs(Lit), Cnf.getNumVars()) << "edge " << Out;
    }
  }
  // Every AND after both of its operands.
  ArrayRef<int> Vars = Cnf.getVars();
  for (unsigned Var = 1; Var != Vars.size(); ++Var) {
    if (!Vars[Var] || C.G.isInput(Var))
      continue;
    EXPECT_GT(Vars[Var], std::abs(Cnf.getLit(C.G.getLeft(Var))));
    EXPECT_GT(Vars[Var], std::abs(Cnf.getLit(C.G.getRight(Var))));
  }
}

/// A chain of \p Length ANDs, each of the one before and a fresh input.
AigLit makeChain(Aig &G, unsigned Length) {
  AigLit X = G.makeInput();
  for (unsigned I = 0; I != Length; ++I)
    X = G.makeAnd(X, G.makeInput());
  return X;
}

TEST(CnfEncoderTest, StopsWhereTheOwnerMustStop) {
  // The chain's cone is 2,001 nodes, all encoded in one call: the encoder
  // asks before the first and after 1,024 of them. Numbered before its
  // operands, the chain's last node has a variable from the first; after
  // them, only once the whole cone is encoded.
  struct Case {
    const char *Name;
    bool OperandsFirst;
    /// The ask from which on the answer is to stop, 0 for none.
    unsigned StopAt;
    unsigned Asks;
    bool Encoded;
  } Cases[] = {
      {"never", false, 0, 2, true},
      {"at once", false, 1, 1, false},
      {"after 1,024", false, 2, 2, true},
      {"operands first, never", true, 0, 2, true},
      {"operands first, at once", true, 1, 1, false},
      {"operands first, after 1,024", true, 2, 2, false},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    Aig G;
    AigLit X = makeChain(G, 1000);
    unsigned Asks = 0;
    CnfEncoder::Options Opts = bothHalves(C.OperandsFirst);
    Opts.ShouldStop = [&] {
      ++Asks;
      return C.StopAt && Asks >= C.StopAt;
    };
    CnfEncoder Cnf(G, Opts);
    int Lit = Cnf.encode(X);
    EXPECT_EQ(Asks, C.Asks);
    CaDiCaL::Solver &S = Cnf.getSolver();
    if (!C.Encoded) {
      // The node stands for the constant, false.
      EXPECT_EQ(Lit, 1);
      EXPECT_EQ(Cnf.getLit(X), 0);
      EXPECT_EQ(Cnf.encode(Aig::negate(X)), -1);
      continue;
    }
    EXPECT_EQ(Lit, Cnf.getLit(X));
    EXPECT_GT(Lit, 1);
    // Encoded already: no more asks.
    EXPECT_EQ(Cnf.encode(X), Lit);
    EXPECT_EQ(Asks, C.Asks);
    if (C.StopAt)
      continue;
    // The whole cone: X holds exactly when every input does.
    S.assume(Lit);
    ASSERT_EQ(S.solve(), 10);
    for (unsigned Var = 1; Var != G.getNumNodes(); ++Var)
      EXPECT_GT(S.val(Cnf.getVars()[Var]), 0) << "node " << Var;
    S.assume(Lit);
    S.assume(-Cnf.getVars()[G.getNumNodes() / 2]);
    EXPECT_EQ(S.solve(), 20);
  }
}

} // namespace
