//===- SatBackendTest.cpp - The clauses of the bit-level backend
//------------===//
///
/// \file
/// A subset of the operators goes through the bit-level backend and
/// CaDiCaL, so that the clauses of the graph are checked against the
/// evaluator too.
///
//===----------------------------------------------------------------------===//

#include "OperatorCases.h"

using namespace llvm;
using namespace norvex::btor2;
using namespace norvex::mc;

namespace {

/// The model text that checks \p C at width \p W on \p Cases through the
/// backend: inputs for the operands, and per case a bad property "the
/// operands take the case's values and the result differs from the
/// evaluator's" and another "... and the result is the evaluator's".
std::string checkingModel(const OpCase &C, unsigned W,
                          ArrayRef<Assignment> Cases) {
  Node N = makeNode(C, W);
  std::string Text;
  unsigned Id = 0;
  std::map<unsigned, unsigned> Sorts;
  auto Line = [&](const std::string &Rest) {
    Text += std::to_string(++Id) + " " + Rest + "\n";
    return Id;
  };
  auto Sort = [&](unsigned Width) {
    auto It = Sorts.find(Width);
    if (It != Sorts.end())
      return It->second;
    return Sorts[Width] = Line("sort bitvec " + std::to_string(Width));
  };
  auto S = [&](unsigned Width) { return std::to_string(Sort(Width)) + " "; };
  auto Const = [&](const APInt &V) {
    SmallString<130> Digits;
    V.toString(Digits, 2, /*Signed=*/false);
    std::string Padded(V.getBitWidth() - Digits.size(), '0');
    return Line("const " + S(V.getBitWidth()) + Padded + Digits.c_str());
  };
  std::vector<unsigned> Inputs;
  for (unsigned I = 0; I != C.NumArgs; ++I)
    Inputs.push_back(Line("input " + S(argWidth(C, I, W))));
  std::string Result = getOpName(C.Kind).str() + " " + S(N.Width);
  for (unsigned I : Inputs)
    Result += std::to_string(I) + " ";
  Result += indexText(N);
  unsigned R = Line(Result);
  for (const Assignment &A : Cases) {
    unsigned Given = 0;
    for (unsigned I = 0; I != C.NumArgs; ++I) {
      unsigned Eq = Line("eq " + S(1) + std::to_string(Inputs[I]) + " " +
                         std::to_string(Const(A[I])));
      Given = Given ? Line("and " + S(1) + std::to_string(Given) + " " +
                           std::to_string(Eq))
                    : Eq;
    }
    unsigned Same = Line("eq " + S(1) + std::to_string(R) + " " +
                         std::to_string(Const(evaluateOperator(N, A))));
    for (int Sign : {-1, 1}) {
      unsigned Bad = Line("and " + S(1) + std::to_string(Given) + " " +
                          std::to_string(Sign * int(Same)));
      Line("bad " + std::to_string(Bad));
    }
  }
  return Text;
}

TEST(SatBackendTest, TheClausesAgreeWithTheEvaluator) {
  for (const OpCase &C : Operators)
    for (unsigned W : {1, 3, 65}) {
      if (isBoolean(C.Kind) && W != 1)
        continue;
      std::vector<Assignment> Cases = edgeAssignments(C, W);
      std::string Text = checkingModel(C, W, Cases);
      Expected<Model> M = parseModel(Text);
      ASSERT_TRUE(bool(M)) << toString(M.takeError()) << "\n" << Text;
      Expected<std::unique_ptr<Backend>> B =
          createSatBackend(*M, Start::Free, EngineOptions());
      ASSERT_TRUE(bool(B)) << toString(B.takeError());
      Backend &Sat = **B;
      ASSERT_FALSE(bool(Sat.addFrame()));
      for (size_t I = 0; I != Cases.size(); ++I) {
        // The case's operands give no result other than the evaluator's...
        Lit Differs = cantFail(Sat.getBad(0, 2 * I));
        EXPECT_EQ(cantFail(Sat.solve({Differs})), SolveResult::Unsat)
            << describe(C, Cases[I]);
        // ... but do give the evaluator's, and are read back.
        Lit Agrees = cantFail(Sat.getBad(0, 2 * I + 1));
        ASSERT_EQ(cantFail(Sat.solve({Agrees})), SolveResult::Sat)
            << describe(C, Cases[I]);
        EXPECT_TRUE(cantFail(Sat.getValue(Agrees)));
        for (unsigned J = 0; J != C.NumArgs; ++J)
          EXPECT_EQ(cantFail(Sat.getValue(0, M->Inputs[J])), Cases[I][J])
              << describe(C, Cases[I]);
      }
    }
}

} // namespace
