//===- BitBlasterTest.cpp - The bit-blaster against the evaluator
//-----------===//
///
/// \file
/// Every operator's circuit is compared with the concrete evaluator, which
/// shares no code with it: on every operand value up to 4 bits, and on the
/// edge values (0, 1, all ones, the signed minimum and maximum) at widths
/// from 1 to 128 bits, with operands that are inputs of the graph or
/// constants folded through it. The graph is simulated 64 assignments at a
/// time.
///
//===----------------------------------------------------------------------===//

#include "OperatorCases.h"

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
  for (const OpCase &C : Operators)
    for (unsigned W : {1, 7, 8, 63, 64, 65, 128}) {
      if (isBoolean(C.Kind) && W != 1)
        continue;
      checkCases(Configs[0], C, W, edgeAssignments(C, W));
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

} // namespace
