//===- KInductionTest.cpp - The second opinion on proofs ------------------===//
///
/// \file
/// confirmProof decides the base case and the inductive step of a proof
/// again on fresh backends. It must accept a proof at the k where the step
/// first holds and refuse one at a smaller k or over a counterexample. A
/// backend that wrongly leaves the step without runs makes k-induction claim
/// a false proof, which confirmProof on a sound backend refuses; one whose
/// solver gives up on the step must leave k-induction without a proof.
///
//===----------------------------------------------------------------------===//

#include "norvex/btor2/Model.h"
#include "norvex/mc/Backend.h"
#include "norvex/mc/Engine.h"
#include "gtest/gtest.h"
#include <memory>
#include <string>

using namespace llvm;
using namespace norvex::btor2;
using namespace norvex::mc;

namespace {

/// A 5-bit counter from 0 whose value 25 is bad, first at step 25.
constexpr const char *Trap25 = "1 sort bitvec 1\n"
                               "2 sort bitvec 5\n"
                               "3 state 2 c\n"
                               "4 zero 2\n"
                               "5 init 2 3 4\n"
                               "6 inc 2 3\n"
                               "7 next 2 3 6\n"
                               "8 constd 2 25\n"
                               "9 eq 1 3 8\n"
                               "10 bad 9\n";

/// A zero that takes four steps from a to d, which is bad: the step first
/// holds at k=4.
constexpr const char *Shift = "1 sort bitvec 1\n"
                              "2 zero 1\n"
                              "3 state 1 a\n"
                              "4 state 1 b\n"
                              "5 state 1 c\n"
                              "6 state 1 d\n"
                              "7 init 1 3 2\n"
                              "8 init 1 4 2\n"
                              "9 init 1 5 2\n"
                              "10 init 1 6 2\n"
                              "11 next 1 3 2\n"
                              "12 next 1 4 3\n"
                              "13 next 1 5 4\n"
                              "14 next 1 6 5\n"
                              "15 bad 6\n";

/// A counter c that must stay below 3, so that no run reaches step 3; a
/// second counter e would be bad at 3.
constexpr const char *NoRunAt3 = "1 sort bitvec 1\n"
                                 "2 sort bitvec 4\n"
                                 "3 state 2 c\n"
                                 "4 zero 2\n"
                                 "5 init 2 3 4\n"
                                 "6 one 2\n"
                                 "7 add 2 3 6\n"
                                 "8 next 2 3 7\n"
                                 "9 constd 2 3\n"
                                 "10 ult 1 3 9\n"
                                 "11 constraint 10\n"
                                 "12 state 2 e\n"
                                 "13 init 2 12 4\n"
                                 "14 add 2 12 6\n"
                                 "15 next 2 12 14\n"
                                 "16 eq 1 12 9\n"
                                 "17 bad 16\n";

Model parse(const char *Text) {
  Expected<Model> M = parseModel(Text);
  if (!M) {
    ADD_FAILURE() << toString(M.takeError());
    return Model();
  }
  return std::move(*M);
}

BackendFactory satBackends(const Model &M) {
  return [&M](Start From) { return createSatBackend(M, From, {}); };
}

std::string confirm(const Model &M, unsigned K) {
  Expected<std::string> Failure = confirmProof(M, satBackends(M), K);
  if (!Failure)
    return "error: " + toString(Failure.takeError());
  return *Failure;
}

TEST(KInductionTest, ConfirmsOnlyAProofWhoseStepHolds) {
  struct Case {
    const char *Name, *Text;
    unsigned K;
    const char *Failure;
  } Cases[] = {
      {"shift", Shift, 4, ""},
      {"shift", Shift, 5, ""},
      {"shift", Shift, 3, "the inductive step at k=3 has a run"},
      {"shift", Shift, 0, "the inductive step at k=0 has a run"},
      {"trap25", Trap25, 20, "the inductive step at k=20 has a run"},
      {"trap25", Trap25, 31, "a run of steps 0 to 25 reaches a bad property"},
      {"trap25", Trap25, 25, "a run of steps 0 to 25 reaches a bad property"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(std::string(C.Name) + " at k=" + std::to_string(C.K));
    Model M = parse(C.Text);
    EXPECT_EQ(confirm(M, C.K), C.Failure);
  }
}

/// How a faulty backend gets the unrolling from free states wrong.
enum class StepFault {
  /// Its constraints are false at every frame: the step never has a run.
  FalseConstraints,
  /// The solver gives up on every query.
  GivesUp,
};

/// A sound backend, but for the fault in its unrolling from free states.
class FaultyStepBackend final : public Backend {
public:
  FaultyStepBackend(std::unique_ptr<Backend> Inner, Start From, StepFault Fault)
      : Inner(std::move(Inner)), From(From), Fault(Fault) {}

  StringRef getName() const override { return "faulty-step"; }
  Error addFrame() override { return Inner->addFrame(); }
  unsigned getNumFrames() const override { return Inner->getNumFrames(); }
  Lit getTrue() override { return Inner->getTrue(); }
  Expected<Lit> getConstraints(unsigned Frame) override {
    if (From == Start::Free && Fault == StepFault::FalseConstraints)
      return -Inner->getTrue();
    return Inner->getConstraints(Frame);
  }
  Expected<Lit> getBad(unsigned Frame, unsigned Index) override {
    return Inner->getBad(Frame, Index);
  }
  Expected<Lit> getAnyBad(unsigned Frame) override {
    return Inner->getAnyBad(Frame);
  }
  Expected<Lit> getStatesDiffer(unsigned A, unsigned B) override {
    return Inner->getStatesDiffer(A, B);
  }
  Error addClause(ArrayRef<Lit> Lits) override {
    return Inner->addClause(Lits);
  }
  Expected<SolveResult> solve(ArrayRef<Lit> Assumptions) override {
    if (From == Start::Free && Fault == StepFault::GivesUp)
      return SolveResult::Unknown;
    return Inner->solve(Assumptions);
  }
  std::string getReasonUnknown() const override {
    if (From == Start::Free && Fault == StepFault::GivesUp)
      return "time limit";
    return Inner->getReasonUnknown();
  }
  Expected<bool> getValue(Lit L) override { return Inner->getValue(L); }
  Expected<APInt> getValue(unsigned Frame, unsigned Node) override {
    return Inner->getValue(Frame, Node);
  }

private:
  std::unique_ptr<Backend> Inner;
  Start From;
  StepFault Fault;
};

BackendFactory faultyBackends(const Model &M, StepFault Fault) {
  return [&M, Fault](Start From) -> Expected<std::unique_ptr<Backend>> {
    Expected<std::unique_ptr<Backend>> Inner = createSatBackend(M, From, {});
    if (!Inner)
      return Inner.takeError();
    return std::make_unique<FaultyStepBackend>(std::move(*Inner), From, Fault);
  };
}

TEST(KInductionTest, ASecondOpinionRefusesTheProofOfAWrongStep) {
  Model M = parse(Trap25);
  Expected<CheckResult> Wrong =
      createKInduction(M, faultyBackends(M, StepFault::FalseConstraints))
          ->check(40);
  ASSERT_TRUE(bool(Wrong)) << toString(Wrong.takeError());
  ASSERT_EQ(Wrong->Answer, CheckResult::Proved);
  EXPECT_EQ(Wrong->Depth, 0u);
  EXPECT_EQ(confirm(M, Wrong->Depth), "the inductive step at k=0 has a run");

  Expected<CheckResult> Right = createKInduction(M, satBackends(M))->check(40);
  ASSERT_TRUE(bool(Right)) << toString(Right.takeError());
  EXPECT_EQ(Right->Answer, CheckResult::Found);
  EXPECT_EQ(Right->Depth, 25u);
}

/// A step the solver gives up on proves nothing: on a model that the step
/// would prove at k=4, k-induction must go on to the bound without a proof.
TEST(KInductionTest, AStepTheSolverGaveUpOnIsNoProof) {
  Model M = parse(Shift);
  Expected<CheckResult> Sound = createKInduction(M, satBackends(M))->check(8);
  ASSERT_TRUE(bool(Sound)) << toString(Sound.takeError());
  ASSERT_EQ(Sound->Answer, CheckResult::Proved);
  ASSERT_EQ(Sound->Depth, 4u);

  Expected<CheckResult> GaveUp =
      createKInduction(M, faultyBackends(M, StepFault::GivesUp))->check(8);
  ASSERT_TRUE(bool(GaveUp)) << toString(GaveUp.takeError());
  EXPECT_NE(GaveUp->Answer, CheckResult::Proved);
  EXPECT_NE(GaveUp->Answer, CheckResult::Found);
}

TEST(KInductionTest, ConfirmsOnlyAVacuousProofWhereNoRunGoesOn) {
  struct Case {
    const char *Name, *Text;
    unsigned K;
    const char *Failure;
  } Cases[] = {
      {"no run at 3", NoRunAt3, 3, ""},
      {"no run at 3", NoRunAt3, 5, ""},
      {"no run at 3", NoRunAt3, 2, "a run reaches step 2"},
      {"trap25", Trap25, 30, "a run of steps 0 to 25 reaches a bad property"},
      {"trap25", Trap25, 24, "a run reaches step 24"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(std::string(C.Name) + " at k=" + std::to_string(C.K));
    Model M = parse(C.Text);
    Expected<std::string> Failure = confirmNoRun(M, satBackends(M), C.K);
    ASSERT_TRUE(bool(Failure)) << toString(Failure.takeError());
    EXPECT_EQ(*Failure, C.Failure);
  }

  // k-induction stops at the step no run reaches, before its own step
  // would prove it.
  Model M = parse(NoRunAt3);
  Expected<CheckResult> Proof = createKInduction(M, satBackends(M))->check(9);
  ASSERT_TRUE(bool(Proof)) << toString(Proof.takeError());
  EXPECT_EQ(Proof->Answer, CheckResult::Proved);
  EXPECT_EQ(Proof->Depth, 3u);
  EXPECT_EQ(Proof->NoRunAt, std::optional<unsigned>(3));
}

} // namespace
