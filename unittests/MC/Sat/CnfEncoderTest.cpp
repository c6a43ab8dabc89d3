//===- CnfEncoderTest.cpp - The cones of a graph in CaDiCaL ---------------===//
///
/// \file
/// The clauses of a graph of ANDs, exclusive ors, multiplexers and plain
/// nodes, under each choice of halves and multiplexer clauses, against the
/// graph's simulation: an edge encoded alone and assumed true under an
/// assignment of the inputs is satisfiable exactly when the simulation has
/// it true; with both halves, the model gives every encoded node its
/// simulated value.
///
//===----------------------------------------------------------------------===//

#include "Sat/CnfEncoder.h"
#include "gtest/gtest.h"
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
        EncoderCase{"both halves", {false, false}}}) {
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

} // namespace
