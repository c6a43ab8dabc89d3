//===- AigTest.cpp - The and-inverter graph -------------------------------===//
///
/// \file
/// Making an AND shares equal nodes and folds constants and two-level
/// identities; without hashing, equal nodes stay apart.
///
//===----------------------------------------------------------------------===//

#include "OperatorCases.h"

using namespace llvm;
using namespace norvex::btor2;
using namespace norvex::mc;

namespace {

TEST(AigTest, SharesEqualNodesAndFoldsConstants) {
  Aig G;
  AigLit A = G.makeInput(), B = G.makeInput();
  AigLit X = G.makeAnd(A, B);
  EXPECT_EQ(G.makeAnd(B, A), X);
  EXPECT_EQ(G.makeAnd(A, Aig::negate(A)), Aig::False);
  EXPECT_EQ(G.makeAnd(A, Aig::True), A);
  EXPECT_EQ(G.makeAnd(X, Aig::negate(A)), Aig::False);
  EXPECT_EQ(G.makeAnd(X, A), X);
  unsigned Nodes = G.getNumNodes();
  EXPECT_EQ(G.makeXor(A, B), G.makeXor(A, B));
  EXPECT_EQ(G.getNumNodes(), Nodes + 3);
  Aig Unhashed(Aig::Options{/*Hash=*/false, /*Rewrite=*/false});
  AigLit C = Unhashed.makeInput(), D = Unhashed.makeInput();
  EXPECT_NE(Unhashed.makeAnd(C, D), Unhashed.makeAnd(D, C));
}

} // namespace
