//===- Ic3Test.cpp - IC3, its bit-level system and its certificates -------===//
///
/// \file
/// IC3 on small models must give the answer the model has: a proof, or the
/// shortest counterexample, or none up to a bound too small for either,
/// and Unknown with the reason on arrays too large to split into words,
/// with every technique and with each turned off. The certificate it
/// writes must hold, and one whose invariant is not inductive, or lets a
/// bad state in, must be refused.
///
//===----------------------------------------------------------------------===//

#include "norvex/mc/Ic3.h"
#include "Ic3/Certificate.h"
#include "Sat/BitModel.h"
#include "norvex/btor2/Model.h"
#include "norvex/mc/Backend.h"
#include "norvex/mc/Engine.h"
#include "gtest/gtest.h"
#include <string>

using namespace llvm;
using namespace norvex::btor2;
using namespace norvex::mc;

namespace {

/// A 4-bit counter from 0 stepping by two; 7 is bad, never reached.
constexpr const char *Even = "1 sort bitvec 1\n"
                             "2 sort bitvec 4\n"
                             "3 state 2 c\n"
                             "4 zero 2\n"
                             "5 init 2 3 4\n"
                             "6 constd 2 2\n"
                             "7 add 2 3 6\n"
                             "8 next 2 3 7\n"
                             "9 constd 2 7\n"
                             "10 eq 1 3 9\n"
                             "11 bad 10\n";

/// The same counter stepping by one when input go is high: 7 is bad at 7.
constexpr const char *Go = "1 sort bitvec 1\n"
                           "2 sort bitvec 4\n"
                           "3 state 2 c\n"
                           "4 zero 2\n"
                           "5 init 2 3 4\n"
                           "6 input 1 go\n"
                           "7 inc 2 3\n"
                           "8 ite 2 6 7 3\n"
                           "9 next 2 3 8\n"
                           "10 constd 2 7\n"
                           "11 eq 1 3 10\n"
                           "12 bad 11\n";

/// x takes input i at step 0 and keeps it; a constraint keeps i at 0 at
/// every step, so x = 1 is never reached.
constexpr const char *InitInput = "1 sort bitvec 1\n"
                                  "2 input 1 i\n"
                                  "3 state 1 x\n"
                                  "4 init 1 3 2\n"
                                  "5 next 1 3 3\n"
                                  "6 constraint -2\n"
                                  "7 bad 3\n";

/// x is free at step 0 and keeps its value: bad at step 0.
constexpr const char *FreeInit = "1 sort bitvec 1\n"
                                 "2 state 1 x\n"
                                 "3 next 1 2 2\n"
                                 "4 bad 2\n";

/// An array input: refused.
constexpr const char *Array = "1 sort bitvec 1\n"
                              "2 sort array 1 1\n"
                              "3 input 2 m\n"
                              "4 zero 1\n"
                              "5 read 1 3 4\n"
                              "6 bad 5\n";

/// A memory of two bits, both 0 at first, where only 0 is ever written at
/// the index an input gives: a 1 is never read.
constexpr const char *Memory = "1 sort bitvec 1\n"
                               "2 sort array 1 1\n"
                               "3 state 2 m\n"
                               "4 zero 1\n"
                               "5 init 2 3 4\n"
                               "6 input 1 i\n"
                               "7 write 2 3 6 4\n"
                               "8 next 2 3 7\n"
                               "9 input 1 j\n"
                               "10 read 1 3 9\n"
                               "11 bad 10\n";

/// An array of 2^13 bits, more than IC3 splits into words, all 0 at
/// first; a 1 written at step 0 is read at step 1.
constexpr const char *LargeArray = "1 sort bitvec 1\n"
                                   "2 sort bitvec 13\n"
                                   "3 sort array 2 1\n"
                                   "4 state 3 m\n"
                                   "5 zero 1\n"
                                   "6 init 3 4 5\n"
                                   "7 zero 2\n"
                                   "8 one 1\n"
                                   "9 write 3 4 7 8\n"
                                   "10 next 3 4 9\n"
                                   "11 read 1 4 7\n"
                                   "12 bad 11\n";

Model parse(const char *Text) {
  Expected<Model> M = parseModel(Text);
  EXPECT_TRUE(bool(M)) << toString(M.takeError());
  return std::move(*M);
}

BackendFactory satBackends(const Model &M) {
  return [&M](Start From) { return createSatBackend(M, From, {}); };
}

struct Case {
  const char *Name;
  const char *Text;
  unsigned Bound;
  CheckResult::Kind Answer;
  /// The step of the counterexample, for Found.
  unsigned Step;
};

TEST(Ic3Test, Answers) {
  const Case Cases[] = {
      {"even", Even, 20, CheckResult::Proved, 0},
      {"go", Go, 20, CheckResult::Found, 7},
      {"go, bound too small", Go, 6, CheckResult::NoneUpToBound, 0},
      {"go, bound at the counterexample", Go, 7, CheckResult::Found, 7},
      {"init from a constrained input", InitInput, 20, CheckResult::Proved, 0},
      {"free init", FreeInit, 20, CheckResult::Found, 0},
      {"array input", Array, 20, CheckResult::Found, 0},
      {"memory", Memory, 20, CheckResult::Proved, 0},
      {"large array", LargeArray, 20, CheckResult::Unknown, 0},
  };
  // Each technique off in turn (counterexamples to generalisation on): the
  // answers stay the same.
  std::pair<const char *, Ic3Options> Techniques[] = {
      {"all", {}},
      {"no lifting", {}},
      {"no generalisation", {}},
      {"no pushing", {}},
      {"counterexamples to generalisation", {}},
      {"no activity", {}},
      {"no requeue", {}}};
  Techniques[1].second.Lift = false;
  Techniques[2].second.Generalise = false;
  Techniques[3].second.Push = false;
  Techniques[4].second.CtgTries = 3;
  Techniques[5].second.Activity = false;
  Techniques[6].second.Requeue = false;
  for (const auto &[Without, Options] : Techniques)
    for (const Case &C : Cases) {
      SCOPED_TRACE(C.Name);
      SCOPED_TRACE(Without);
      Model M = parse(C.Text);
      Expected<CheckResult> R =
          createIc3(M, satBackends(M), {}, Options)->check(C.Bound);
      ASSERT_TRUE(bool(R)) << toString(R.takeError());
      EXPECT_EQ(R->Answer, C.Answer);
      if (C.Answer == CheckResult::Found) {
        ASSERT_TRUE(R->Cex.has_value());
        EXPECT_EQ(R->Cex->Step, C.Step);
      }
      if (C.Answer == CheckResult::Unknown) {
        EXPECT_EQ(R->Reason, "IC3 and AIGER take arrays of at most 4096 "
                             "bits in all; 'm' has 2^13 elements of width 1");
      }
      if (C.Answer != CheckResult::Proved)
        continue;
      ASSERT_TRUE(R->ProvedBy);
      ASSERT_EQ(R->ProvedBy->getAlgorithm(), Algorithm::Ic3);
      Expected<std::string> Failure =
          checkCertificate(R->ProvedBy->getCertificate(), satBackends);
      ASSERT_TRUE(bool(Failure)) << toString(Failure.takeError());
      EXPECT_EQ(*Failure, "");
    }
}

/// The latch literal of bit \p Bit of \p BM's latches, true or false.
unsigned literal(const BitModel &BM, unsigned Bit, bool Value) {
  for (unsigned I = 0, E = BM.Latches.size(); I != E; ++I)
    if (BM.Latches[I].Bit == Bit && BM.Latches[I].State == 0)
      return 2 * I + (Value ? 0 : 1);
  ADD_FAILURE() << "no latch for bit " << Bit;
  return 0;
}

TEST(Ic3Test, Certificates) {
  Model M = parse(Even);
  Expected<BitModel> BM = buildBitModel(M);
  ASSERT_TRUE(bool(BM)) << toString(BM.takeError());
  // "Bit 0 is clear" is inductive and excludes 7; "bit 1 is clear" is not
  // kept by a step; no clause at all lets the bad state in; "bit 2 is set"
  // fails on the initial state.
  struct {
    const char *Name;
    std::vector<Cube> Invariant;
    bool Holds;
  } Cases[] = {
      {"even", {Cube{literal(*BM, 0, true)}}, true},
      {"bit 1 clear", {Cube{literal(*BM, 1, true)}}, false},
      {"every state", {}, false},
      {"bit 2 set", {Cube{literal(*BM, 2, false)}}, false},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    std::string Text = writeCertificate(M, *BM, C.Invariant);
    Expected<std::string> Failure = checkCertificate(Text, satBackends);
    ASSERT_TRUE(bool(Failure)) << toString(Failure.takeError());
    EXPECT_EQ(Failure->empty(), C.Holds) << *Failure << "\n" << Text;
  }
}

} // namespace
