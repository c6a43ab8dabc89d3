//===- ReplayTest.cpp - The replay refuses every forged run ---------------===//
///
/// \file
/// The replay is what stands between an engine's run and what the tool
/// prints, so each way a run can be wrong is forged here from one true
/// counterexample: a broken constraint, a state off its init value, a state
/// or an array off its next value, and a bad property that does not hold.
/// The replay must refuse each with the reason, and take the true run.
///
//===----------------------------------------------------------------------===//

#include "norvex/mc/Replay.h"
#include "norvex/btor2/ArrayValue.h"
#include "norvex/btor2/Model.h"
#include "norvex/mc/Engine.h"
#include "gtest/gtest.h"
#include <functional>
#include <string>

using namespace llvm;
using namespace norvex::btor2;
using namespace norvex::mc;

namespace {

/// A counter c from 0 that adds input a at each step, with a != 7; the bad
/// property is c = 3. Memory mem starts zeroed and stores c at index a.
constexpr const char *Counter = "1 sort bitvec 4\n"
                                "2 sort bitvec 1\n"
                                "3 input 1 a\n"
                                "4 state 1 c\n"
                                "5 zero 1\n"
                                "6 init 1 4 5\n"
                                "7 add 1 4 3\n"
                                "8 next 1 4 7\n"
                                "9 constd 1 7\n"
                                "10 neq 2 3 9\n"
                                "11 constraint 10\n"
                                "12 constd 1 3\n"
                                "13 eq 2 4 12\n"
                                "14 bad 13\n"
                                "15 sort array 1 1\n"
                                "16 state 15 mem\n"
                                "17 init 15 16 5\n"
                                "18 write 15 16 3 4\n"
                                "19 next 15 16 18\n";

/// The value of a, c and mem at one step.
struct StepValues {
  uint64_t A, C;
  ArrayValue Mem;
};

Counterexample makeCex(const Model &M, ArrayRef<StepValues> Steps) {
  Counterexample Cex;
  Cex.Step = Steps.size() - 1;
  Cex.Values.resize(Steps.size());
  for (unsigned Step = 0; Step != Steps.size(); ++Step) {
    const StepValues &S = Steps[Step];
    const Node &A = M.Nodes[M.Signals[0]], &C = M.Nodes[M.Signals[1]],
               &Mem = M.Nodes[M.Signals[2]];
    Cex.Values.append(A, Step, APInt(4, S.A));
    Cex.Values.append(C, Step, APInt(4, S.C));
    Cex.Values.append(Mem, Step, APInt(1, 0), S.Mem);
  }
  return Cex;
}

ArrayValue memory(std::initializer_list<std::pair<uint64_t, uint64_t>> Cells,
                  uint64_t Default = 0) {
  ArrayValue V(4, APInt(4, Default));
  for (auto [Index, Value] : Cells)
    V.write(APInt(4, Index), APInt(4, Value));
  return V;
}

TEST(ReplayTest, TakesTheTrueRunAndRefusesEachForgery) {
  Expected<Model> Parsed = parseModel(Counter);
  ASSERT_TRUE(bool(Parsed)) << toString(Parsed.takeError());
  const Model &M = *Parsed;
  // a = 1, 2: c goes 0, 1, 3; mem gets 0 at 1, then 1 at 2.
  const std::vector<StepValues> True = {
      {1, 0, memory({})}, {2, 1, memory({{1, 0}})}, {0, 3, memory({{2, 1}})}};

  struct Case {
    const char *Name;
    std::function<void(std::vector<StepValues> &)> Forge;
    const char *Refusal;
  } Cases[] = {
      {"true run", [](std::vector<StepValues> &) {}, ""},
      {"a constraint broken at the last step",
       [](std::vector<StepValues> &S) { S[2].A = 7; },
       "constraint 0 fails at step 2"},
      {"a constraint broken where the run goes on the same",
       [](std::vector<StepValues> &S) {
         S = {{7, 0, memory({})},
              {12, 7, memory({{7, 0}})},
              {0, 3, memory({{12, 7}})}};
       },
       "constraint 0 fails at step 0"},
      {"a state off its init value",
       [](std::vector<StepValues> &S) {
         S = {{1, 1, memory({})},
              {1, 2, memory({{1, 1}})},
              {0, 3, memory({{1, 2}})}};
       },
       "state c at step 0 differs from its init value"},
      {"an array off its init value",
       [](std::vector<StepValues> &S) {
         S[0].Mem = memory({{5, 9}});
       },
       "state mem at step 0 differs from its init value"},
      {"a state off its next value",
       [](std::vector<StepValues> &S) { S[1].C = 2; },
       "c at step 1 is 0x1 by simulation but 0x2 in the engine's run"},
      {"an array off its next value",
       [](std::vector<StepValues> &S) {
         S[2].Mem = memory({{2, 2}});
       },
       "mem at step 2 differs between simulation and the engine's run"},
      {"a bad property that does not hold",
       [](std::vector<StepValues> &S) {
         S[1].A = 1;
         S[2].C = 2;
         S[2].Mem = memory({{1, 1}});
       },
       "bad property b0 is 0 at step 2"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    std::vector<StepValues> Steps = True;
    C.Forge(Steps);
    Counterexample Cex = makeCex(M, Steps);
    norvex::mc::Run Replayed;
    EXPECT_EQ(replay(M, Cex, Replayed), C.Refusal);
    if (*C.Refusal)
      continue;
    // The replayed run is the engine's, value for value.
    ASSERT_EQ(Replayed.getNumSteps(), 3u);
    for (unsigned Step = 0; Step != 3; ++Step) {
      EXPECT_EQ(Replayed.of(M.Nodes[M.Signals[1]], Step),
                Cex.Values.of(M.Nodes[M.Signals[1]], Step));
      EXPECT_EQ(Replayed.arrayOf(M.Nodes[M.Signals[2]], Step),
                Cex.Values.arrayOf(M.Nodes[M.Signals[2]], Step));
    }
  }
}

} // namespace
