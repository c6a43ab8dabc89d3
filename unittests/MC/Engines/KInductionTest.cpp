//===- KInductionTest.cpp - The second opinion on proofs ------------------===//
///
/// \file
/// confirmProof decides the base case and the inductive step of a proof
/// again on fresh backends. It must accept a proof at the k where the step
/// first holds and refuse one at a smaller k or over a counterexample. A
/// backend that wrongly leaves the step without runs makes k-induction claim
/// a false proof, which confirmProof on a sound backend refuses; one whose
/// solver gives up on the step must leave k-induction without a proof.
/// The step reads its runs for equal frames at the depths that
/// KInductionOptions::PathCheckSpread says, and at the bound, and proves at
/// the least k where simple paths are what proves. Bounded model checking
/// says in a BaseCaseProgress how many steps it has refuted; k-induction
/// takes the base case of those steps from it, and waits for it while it
/// runs and is as far as k-induction's own base case.
///
//===----------------------------------------------------------------------===//

#include "norvex/btor2/Model.h"
#include "norvex/mc/Backend.h"
#include "norvex/mc/Engine.h"
#include "gtest/gtest.h"
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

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

/// N one-bit stages, all 0 at first, a 0 shifted in; the last must stay 0.
/// The step first holds at k=N, and its runs before are simple paths.
std::string zeroShift(unsigned Stages) {
  std::string Text = "1 sort bitvec 1\n2 zero 1\n";
  unsigned Line = 3;
  auto State = [](unsigned I) { return std::to_string(3 + I); };
  for (unsigned I = 0; I != Stages; ++I)
    Text += std::to_string(Line++) + " state 1 s" + std::to_string(I) + "\n";
  for (unsigned I = 0; I != Stages; ++I)
    Text += std::to_string(Line++) + " init 1 " + State(I) + " 2\n";
  for (unsigned I = 0; I != Stages; ++I)
    Text += std::to_string(Line++) + " next 1 " + State(I) + " " +
            (I ? State(I - 1) : "2") + "\n";
  Text += std::to_string(Line) + " bad " + State(Stages - 1) + "\n";
  return Text;
}

/// A 5-bit counter that an input steps, bad at 31 while a bit stuck at 0 is
/// set. From free states the counter may wait at any value, so every depth
/// has runs with equal frames; simple paths first prove it at k=32.
constexpr const char *Waits = "1 sort bitvec 1\n"
                              "2 sort bitvec 5\n"
                              "3 zero 1\n"
                              "4 zero 2\n"
                              "5 state 1 g\n"
                              "6 init 1 5 3\n"
                              "7 next 1 5 5\n"
                              "8 state 2 c\n"
                              "9 init 2 8 4\n"
                              "10 input 1 en\n"
                              "11 inc 2 8\n"
                              "12 ite 2 10 11 8\n"
                              "13 next 2 8 12\n"
                              "14 ones 2\n"
                              "15 eq 1 8 14\n"
                              "16 and 1 5 15\n"
                              "17 bad 16\n";

/// A memory of four 1-bit cells, free at first, that an input may set a
/// cell of; bad when every cell is 1 while a bit stuck at 0 is set. Its
/// frames differ in the memory alone, which may wait at every step; simple
/// paths first prove it at k=5.
constexpr const char *Fills = "1 sort bitvec 1\n"
                              "2 sort bitvec 2\n"
                              "3 sort array 2 1\n"
                              "4 zero 1\n"
                              "5 one 1\n"
                              "6 state 1 g\n"
                              "7 init 1 6 4\n"
                              "8 next 1 6 6\n"
                              "9 state 3 mem\n"
                              "10 input 1 en\n"
                              "11 input 2 i\n"
                              "12 write 3 9 11 5\n"
                              "13 ite 3 10 12 9\n"
                              "14 next 3 9 13\n"
                              "15 constd 2 0\n"
                              "16 read 1 9 15\n"
                              "17 constd 2 1\n"
                              "18 read 1 9 17\n"
                              "19 constd 2 2\n"
                              "20 read 1 9 19\n"
                              "21 constd 2 3\n"
                              "22 read 1 9 21\n"
                              "23 and 1 16 18\n"
                              "24 and 1 20 22\n"
                              "25 and 1 23 24\n"
                              "26 and 1 6 25\n"
                              "27 bad 26\n";

/// A backend that passes every call on to another.
class ForwardingBackend : public Backend {
public:
  explicit ForwardingBackend(std::unique_ptr<Backend> Inner)
      : Inner(std::move(Inner)) {}

  StringRef getName() const override { return "forwarding"; }
  Error addFrame() override { return Inner->addFrame(); }
  unsigned getNumFrames() const override { return Inner->getNumFrames(); }
  Lit getTrue() override { return Inner->getTrue(); }
  Expected<Lit> getConstraints(unsigned Frame) override {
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
    return Inner->solve(Assumptions);
  }
  std::string getReasonUnknown() const override {
    return Inner->getReasonUnknown();
  }
  Expected<bool> getValue(Lit L) override { return Inner->getValue(L); }
  Expected<APInt> getValue(unsigned Frame, unsigned Node) override {
    return Inner->getValue(Frame, Node);
  }
  Expected<ArrayValue> getArrayValue(unsigned Frame, unsigned Node) override {
    return Inner->getArrayValue(Frame, Node);
  }

private:
  std::unique_ptr<Backend> Inner;
};

/// A sound backend that notes the depths of the step whose runs are read.
class ReadDepthsBackend final : public ForwardingBackend {
public:
  ReadDepthsBackend(std::unique_ptr<Backend> Inner, std::set<unsigned> &Read)
      : ForwardingBackend(std::move(Inner)), Read(Read) {}

  Expected<APInt> getValue(unsigned Frame, unsigned Node) override {
    Read.insert(getNumFrames() - 1);
    return ForwardingBackend::getValue(Frame, Node);
  }
  using ForwardingBackend::getValue;

private:
  std::set<unsigned> &Read;
};

/// A sound backend that counts the frames it adds.
class CountingBackend final : public ForwardingBackend {
public:
  CountingBackend(std::unique_ptr<Backend> Inner, unsigned &Frames)
      : ForwardingBackend(std::move(Inner)), Frames(Frames) {}

  Error addFrame() override {
    ++Frames;
    return ForwardingBackend::addFrame();
  }

private:
  unsigned &Frames;
};

BackendFactory readDepthsBackends(const Model &M, std::set<unsigned> &Read) {
  return [&M, &Read](Start From) -> Expected<std::unique_ptr<Backend>> {
    Expected<std::unique_ptr<Backend>> Inner = createSatBackend(M, From, {});
    if (!Inner || From == Start::Init)
      return Inner;
    return std::make_unique<ReadDepthsBackend>(std::move(*Inner), Read);
  };
}

std::vector<unsigned> upTo(unsigned Last) {
  std::vector<unsigned> Depths;
  for (unsigned D = 0; D <= Last; ++D)
    Depths.push_back(D);
  return Depths;
}

std::vector<unsigned> concat(std::vector<unsigned> A,
                             const std::vector<unsigned> &B) {
  A.insert(A.end(), B.begin(), B.end());
  return A;
}

/// Once runs are simple paths, a depth D lets the next D / spread depths
/// take theirs unread; the bound's are read whatever the spread.
TEST(KInductionTest, ReadsFewerDepthsWhileRunsAreSimplePaths) {
  struct Case {
    unsigned Spread, Bound;
    std::vector<unsigned> Read;
    /// The k of the proof, or 0 for none up to the bound.
    unsigned K;
  } Cases[] = {
      {0, 100, upTo(59), 60},
      {8, 100,
       concat(upTo(16), {18, 20, 22, 24, 27, 30, 33, 37, 41, 46, 51, 57}), 60},
      {8, 17, upTo(17), 0},
      {8, 19, concat(upTo(16), {18, 19}), 0},
      {1, 100, {0, 1, 2, 4, 8, 16, 32}, 60},
  };
  Model M = parse(zeroShift(60).c_str());
  for (const Case &C : Cases) {
    SCOPED_TRACE("spread " + std::to_string(C.Spread) + ", bound " +
                 std::to_string(C.Bound));
    std::set<unsigned> Read;
    KInductionOptions Settings;
    Settings.PathCheckSpread = C.Spread;
    Expected<CheckResult> R =
        createKInduction(M, readDepthsBackends(M, Read), {}, Settings)
            ->check(C.Bound);
    ASSERT_TRUE(bool(R)) << toString(R.takeError());
    EXPECT_EQ(std::vector<unsigned>(Read.begin(), Read.end()), C.Read);
    if (!C.K) {
      EXPECT_EQ(R->Answer, CheckResult::NoneUpToBound);
      continue;
    }
    EXPECT_EQ(R->Answer, CheckResult::Proved);
    EXPECT_EQ(R->Depth, C.K);
  }
}

/// Where runs keep having equal frames, every depth is read, so a proof
/// that needs simple paths comes at its least k whatever the spread, and it
/// holds with every two frames kept apart.
TEST(KInductionTest, ProvesAtTheLeastKWhereRunsHaveEqualFrames) {
  struct Case {
    const char *Name, *Text;
    unsigned K;
  } Cases[] = {{"waits", Waits, 32}, {"fills", Fills, 5}};
  for (const Case &C : Cases) {
    Model M = parse(C.Text);
    for (unsigned Spread : {0u, 1u, 8u}) {
      SCOPED_TRACE(std::string(C.Name) + ", spread " + std::to_string(Spread));
      KInductionOptions Settings;
      Settings.PathCheckSpread = Spread;
      Expected<CheckResult> R =
          createKInduction(M, satBackends(M), {}, Settings)->check(100);
      ASSERT_TRUE(bool(R)) << toString(R.takeError());
      ASSERT_EQ(R->Answer, CheckResult::Proved);
      EXPECT_EQ(R->Depth, C.K);
      EXPECT_EQ(confirm(M, R->Depth), "");
      EXPECT_EQ(confirm(M, R->Depth - 1),
                "the inductive step at k=" + std::to_string(C.K - 1) +
                    " has a run");
    }
  }
}

/// A state that stays 0, and a bad property that it is 1: the words settle
/// every step, which asks the solver nothing.
constexpr const char *Settled = "1 sort bitvec 8\n"
                                "2 zero 1\n"
                                "3 state 1 x\n"
                                "4 init 1 3 2\n"
                                "5 next 1 3 3\n"
                                "6 sort bitvec 1\n"
                                "7 one 1\n"
                                "8 eq 6 3 7\n"
                                "9 bad 8\n";

TEST(KInductionTest, BoundedModelCheckingSaysHowManyStepsItRefuted) {
  struct Case {
    const char *Text;
    unsigned Bound;
    CheckResult::Kind Answer;
    unsigned Refuted;
  } Cases[] = {{Trap25, 0, CheckResult::NoneUpToBound, 1},
               {Trap25, 10, CheckResult::NoneUpToBound, 11},
               {Trap25, 40, CheckResult::Found, 25},
               {Settled, 10, CheckResult::NoneUpToBound, 11}};
  for (const Case &C : Cases) {
    SCOPED_TRACE("bound " + std::to_string(C.Bound));
    Model M = parse(C.Text);
    EngineOptions Opts;
    Opts.BaseCase = std::make_shared<BaseCaseProgress>();
    Expected<CheckResult> R =
        createBmc(M, satBackends(M), Opts)->check(C.Bound);
    ASSERT_TRUE(bool(R)) << toString(R.takeError());
    EXPECT_EQ(R->Answer, C.Answer);
    EXPECT_EQ(Opts.BaseCase->Refuted, C.Refuted);
    EXPECT_FALSE(Opts.BaseCase->Running);
  }
}

/// Backends whose unrollings from the initial states count their frames.
BackendFactory countingBaseBackends(const Model &M, unsigned &Frames) {
  return [&M, &Frames](Start From) -> Expected<std::unique_ptr<Backend>> {
    Expected<std::unique_ptr<Backend>> Inner = createSatBackend(M, From, {});
    if (!Inner || From == Start::Free)
      return Inner;
    return std::make_unique<CountingBackend>(std::move(*Inner), Frames);
  };
}

/// The depths that the search beside it refuted need no base case of
/// k-induction's own; while that search runs and is as far as k-induction's
/// base case, k-induction waits for it.
TEST(KInductionTest, TakesTheBaseCaseFromTheSearchBesideIt) {
  Model M = parse(Shift);
  struct Case {
    unsigned Refuted;
    bool Running;
    /// The frames of k-induction's own base case.
    unsigned OwnFrames;
  } Cases[] = {
      // Shift first holds at k=4: steps 0 to 4 are its base case.
      {0, false, 5},
      {2, false, 5},
      {5, false, 0},
      {100, false, 0},
      // Refutes every step a moment later, then ends.
      {0, true, 0},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE("refuted " + std::to_string(C.Refuted) +
                 (C.Running ? ", running" : ""));
    EngineOptions Opts;
    Opts.BaseCase = std::make_shared<BaseCaseProgress>();
    Opts.BaseCase->Refuted = C.Refuted;
    Opts.BaseCase->Running = C.Running;
    std::thread Beside;
    if (C.Running)
      Beside = std::thread([Progress = Opts.BaseCase] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        Progress->Refuted = 100;
        Progress->Running = false;
      });
    unsigned Frames = 0;
    Expected<CheckResult> R =
        createKInduction(M, countingBaseBackends(M, Frames), Opts)->check(8);
    if (Beside.joinable())
      Beside.join();
    ASSERT_TRUE(bool(R)) << toString(R.takeError());
    EXPECT_EQ(R->Answer, CheckResult::Proved);
    EXPECT_EQ(R->Depth, 4u);
    EXPECT_EQ(Frames, C.OwnFrames);
  }
}

} // namespace
