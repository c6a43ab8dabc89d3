//===- SatBackendTest.cpp - The clauses of the bit-level backend ----------===//
///
/// \file
/// A subset of the operators goes through the bit-level backend and
/// CaDiCaL, so that the clauses of the graph are checked against the
/// evaluator too, in both circuits of products; a backend given a most
/// number of nodes answers no query on a larger graph; reads of arrays at
/// constant indices and at one index word agree with the evaluator.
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

/// Checks \p C at width \p W on its edge values through the backend made
/// with \p Settings.
void checkThroughBackend(const OpCase &C, unsigned W,
                         SatOptions Settings = {}) {
  std::vector<Assignment> Cases = edgeAssignments(C, W);
  std::string Text = checkingModel(C, W, Cases);
  Expected<Model> M = parseModel(Text);
  ASSERT_TRUE(bool(M)) << toString(M.takeError()) << "\n" << Text;
  Expected<std::unique_ptr<Backend>> B =
      createSatBackend(*M, Start::Free, EngineOptions(), Settings);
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

TEST(SatBackendTest, TheClausesAgreeWithTheEvaluator) {
  for (const OpCase &C : Operators)
    for (unsigned W : {1, 3, 65}) {
      if (isBoolean(C.Kind) && W != 1)
        continue;
      checkThroughBackend(C, W);
    }
}

TEST(SatBackendTest, ThePlainClausesAgreeWithTheEvaluator) {
  // Products and comparisons node by node, each node with both halves of
  // its definition and no multiplexer clauses.
  SatOptions Plain;
  Plain.Circuits.PlainArithmetic = true;
  for (Op Kind : {Op::Mul, Op::Umulo, Op::Smulo, Op::Ult, Op::Ugte, Op::Sgt,
                  Op::Slte, Op::Udiv, Op::Srem})
    for (unsigned W : {1, 3, 8, 65})
      checkThroughBackend({Kind, 2}, W, Plain);
}

TEST(SatBackendTest, AGraphPastItsMostNodesGetsNoAnswer) {
  // A 16-bit product: far more AND nodes than the backend may have.
  Expected<Model> M = parseModel("1 sort bitvec 1\n"
                                 "2 sort bitvec 16\n"
                                 "3 input 2 x\n"
                                 "4 input 2 y\n"
                                 "5 mul 2 3 4\n"
                                 "6 constd 2 143\n"
                                 "7 eq 1 5 6\n"
                                 "8 bad 7\n");
  ASSERT_TRUE(bool(M)) << toString(M.takeError());
  for (unsigned MaxNodes : {0u, 64u, 1u << 20}) {
    SatOptions Small;
    Small.MaxNodes = MaxNodes;
    Expected<std::unique_ptr<Backend>> B =
        createSatBackend(*M, Start::Init, EngineOptions(), Small);
    ASSERT_TRUE(bool(B)) << toString(B.takeError());
    ASSERT_FALSE(bool((*B)->addFrame()));
    Lit Bad = cantFail((*B)->getBad(0, 0));
    if (MaxNodes != 64) {
      EXPECT_EQ(cantFail((*B)->solve({Bad})), SolveResult::Sat) << MaxNodes;
      continue;
    }
    EXPECT_EQ(cantFail((*B)->solve({Bad})), SolveResult::Unknown);
    EXPECT_EQ((*B)->getReasonUnknown(),
              "the circuit has more than 64 nodes, the most it may have");
  }
}

TEST(SatBackendTest, ReadsAtConstantIndicesAgreeWithTheEvaluator) {
  // At every element width from 1 to 129: writes of inputs e0 and e1 at
  // indices 0 and 1 of a free array m, then reads of the written array at
  // 0, 1 and 2, twice at an input index i and once at an input index j.
  // A read at a constant index is the element written there or a read of
  // m, two reads at one index are equal, a read at i = 1 can be e1 and
  // nothing else, and reads at i and j can differ. Each with
  // the reads made at word level and without, from the initial states and
  // from free ones.
  for (unsigned W = 1; W <= 129; ++W) {
    std::string E = std::to_string(W);
    std::string Text = "1 sort bitvec 1\n"
                       "2 sort bitvec 2\n"
                       "3 sort bitvec " +
                       E +
                       "\n"
                       "4 sort array 2 3\n"
                       "5 input 4 m\n"
                       "6 input 3 e0\n"
                       "7 input 3 e1\n"
                       "8 input 2 i\n"
                       "9 zero 2\n"
                       "10 one 2\n"
                       "11 constd 2 2\n"
                       "12 write 4 5 9 6\n"
                       "13 write 4 12 10 7\n"
                       "14 read 3 13 9\n"
                       "15 neq 1 14 6\n"
                       "16 bad 15\n"
                       "17 read 3 13 10\n"
                       "18 neq 1 17 7\n"
                       "19 bad 18\n"
                       "20 read 3 13 11\n"
                       "21 read 3 5 11\n"
                       "22 neq 1 20 21\n"
                       "23 bad 22\n"
                       "24 read 3 13 8\n"
                       "25 read 3 13 8\n"
                       "26 neq 1 24 25\n"
                       "27 bad 26\n"
                       "28 eq 1 8 10\n"
                       "29 neq 1 24 7\n"
                       "30 and 1 28 29\n"
                       "31 bad 30\n"
                       "32 eq 1 24 7\n"
                       "33 and 1 28 32\n"
                       "34 bad 33\n"
                       "35 input 2 j\n"
                       "36 read 3 13 35\n"
                       "37 neq 1 24 36\n"
                       "38 bad 37\n";
    Expected<Model> M = parseModel(Text);
    ASSERT_TRUE(bool(M)) << toString(M.takeError()) << "\n" << Text;
    for (bool WordReads : {true, false})
      for (Start From : {Start::Init, Start::Free}) {
        SatOptions Settings;
        Settings.Arrays.WordReads = WordReads;
        Expected<std::unique_ptr<Backend>> B =
            createSatBackend(*M, From, EngineOptions(), Settings);
        ASSERT_TRUE(bool(B)) << toString(B.takeError());
        Backend &Sat = **B;
        ASSERT_FALSE(bool(Sat.addFrame()));
        for (unsigned Bad = 0; Bad != 5; ++Bad)
          EXPECT_EQ(cantFail(Sat.solve({cantFail(Sat.getBad(0, Bad))})),
                    SolveResult::Unsat)
              << "bad " << Bad << " at " << W << ", word reads " << WordReads;
        Lit Hit = cantFail(Sat.getBad(0, 5));
        ASSERT_EQ(cantFail(Sat.solve({Hit})), SolveResult::Sat) << W;
        EXPECT_EQ(cantFail(Sat.getValue(0, M->Inputs[3])), APInt(2, 1)) << W;
        // Reads at two index words may differ.
        Lit Apart = cantFail(Sat.getBad(0, 6));
        ASSERT_EQ(cantFail(Sat.solve({Apart})), SolveResult::Sat) << W;
        EXPECT_NE(cantFail(Sat.getValue(0, M->Inputs[3])),
                  cantFail(Sat.getValue(0, M->Inputs[4])))
            << W;
      }
  }
}

TEST(SatBackendTest, FreshDivisionsAgreeWithTheEvaluator) {
  // The quotient and remainder are fresh bits, which only the conditions
  // asserted beside them tie to the operands: they must give the
  // evaluator's results, a zero divisor and the signed minimum included,
  // and no other.
  SatOptions Fresh;
  Fresh.Circuits.FreshDivision = true;
  for (Op Kind : {Op::Udiv, Op::Urem, Op::Sdiv, Op::Srem, Op::Smod})
    for (unsigned W : {1, 3, 8, 33})
      checkThroughBackend({Kind, 2}, W, Fresh);

  // A division made after the model, which the solver never saw, takes its
  // value from its operands' all the same: 7 / 2 = 3, 7 % 2 = 1.
  Expected<Model> M = parseModel("1 sort bitvec 1\n"
                                 "2 sort bitvec 4\n"
                                 "3 input 2 x\n"
                                 "4 input 2 y\n"
                                 "5 constd 2 7\n"
                                 "6 constd 2 2\n"
                                 "7 eq 1 3 5\n"
                                 "8 eq 1 4 6\n"
                                 "9 and 1 7 8\n"
                                 "10 bad 9\n"
                                 "11 udiv 2 3 4\n"
                                 "12 constd 2 3\n"
                                 "13 eq 1 11 12\n"
                                 "14 urem 2 3 4\n"
                                 "15 one 2\n"
                                 "16 eq 1 14 15\n"
                                 "17 and 1 13 16\n"
                                 "18 bad 17\n");
  ASSERT_TRUE(bool(M)) << toString(M.takeError());
  Expected<std::unique_ptr<Backend>> B =
      createSatBackend(*M, Start::Free, EngineOptions(), Fresh);
  ASSERT_TRUE(bool(B)) << toString(B.takeError());
  ASSERT_FALSE(bool((*B)->addFrame()));
  Lit Given = cantFail((*B)->getBad(0, 0));
  ASSERT_EQ(cantFail((*B)->solve({Given})), SolveResult::Sat);
  EXPECT_TRUE(cantFail((*B)->getValue(cantFail((*B)->getBad(0, 1)))));
}

} // namespace
