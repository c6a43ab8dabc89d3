//===- BMCTraceTest.cpp - Trace store unit tests --------------------------===//
///
/// \file
/// Tests the store side of BMCTrace: its layout, names, signals, step growth,
/// recording and look-up, and copying.
///
//===----------------------------------------------------------------------===//

#include "norvex/bmc/BMCTrace.h"
#include "gtest/gtest.h"
#include <limits>
#include <stdexcept>
#include <type_traits>

using namespace norvex::bmc;

namespace {

using Slot = std::optional<const void *>;
using Row = std::vector<Slot>;

// The class is allocated by clients from the header, so its shape and the
// signatures of its operations are part of the binary interface.
static_assert(!std::is_polymorphic_v<BMCTrace>);
static_assert(std::is_same_v<decltype(BMCTrace::name), std::string>);
static_assert(
    std::is_same_v<decltype(BMCTrace::signals), std::vector<BMCTrace::Signal>>);
static_assert(std::is_same_v<decltype(BMCTrace::steps), std::vector<Row>>);
static_assert(std::is_same_v<decltype(BMCTrace::Signal::name), std::string>);
static_assert(std::is_same_v<decltype(BMCTrace::Signal::width), unsigned>);
static_assert(sizeof(BMCTrace) == sizeof(std::string) +
                                      sizeof(std::vector<BMCTrace::Signal>) +
                                      sizeof(std::vector<Row>));
static_assert(sizeof(BMCTrace::Signal) == sizeof(std::string) + 8);
static_assert(
    std::is_same_v<decltype(&BMCTrace::addSignal),
                   uint64_t (BMCTrace::*)(llvm::StringRef, unsigned)>);
static_assert(std::is_same_v<decltype(&BMCTrace::ensureStep),
                             void (BMCTrace::*)(uint64_t)>);
static_assert(
    std::is_same_v<decltype(&BMCTrace::record),
                   void (BMCTrace::*)(uint64_t, uint64_t, const void *)>);
static_assert(std::is_same_v<decltype(&BMCTrace::lookup),
                             Slot (BMCTrace::*)(uint64_t, uint64_t) const>);
static_assert(std::is_copy_constructible_v<BMCTrace> &&
              std::is_nothrow_move_constructible_v<BMCTrace>);
static_assert(!std::is_convertible_v<llvm::StringRef, BMCTrace>);

constexpr uint64_t MaxIndex = std::numeric_limits<uint64_t>::max();

// Handles are never dereferenced by the store; these only need distinct
// addresses.
int Values[4];
const void *const H0 = &Values[0];
const void *const H1 = &Values[1];
const void *const H2 = &Values[2];

/// Checks that every row holds one slot per signal, all of them empty.
void expectEmptyRows(const BMCTrace &T) {
  for (const Row &R : T.steps) {
    ASSERT_EQ(R.size(), T.signals.size());
    for (const Slot &S : R)
      EXPECT_FALSE(S.has_value());
  }
}

TEST(BMCTraceTest, LayoutFollowsDeclarationOrder) {
  BMCTrace T("top");
  auto *Base = reinterpret_cast<const char *>(&T);
  EXPECT_EQ(reinterpret_cast<const char *>(&T.name), Base);
  EXPECT_EQ(reinterpret_cast<const char *>(&T.signals),
            Base + sizeof(std::string));
  EXPECT_EQ(reinterpret_cast<const char *>(&T.steps),
            Base + sizeof(std::string) + sizeof(T.signals));
}

TEST(BMCTraceTest, FreshTraceIsEmpty) {
  BMCTrace T("top");
  EXPECT_EQ(T.name, "top");
  EXPECT_TRUE(T.signals.empty());
  EXPECT_TRUE(T.steps.empty());
  for (auto [Step, Sig] : {std::pair<uint64_t, uint64_t>{0, 0},
                           {1, 0},
                           {0, 1},
                           {MaxIndex, MaxIndex}})
    EXPECT_FALSE(T.lookup(Step, Sig)) << Step << ", " << Sig;
  EXPECT_TRUE(T.steps.empty());
}

TEST(BMCTraceTest, NamesAreCopiedByLength) {
  std::string Source("a\0b c\n", 6);
  BMCTrace T(Source);
  T.addSignal(Source, 3);
  Source.assign("overwritten");
  EXPECT_EQ(T.name, std::string("a\0b c\n", 6));
  EXPECT_EQ(T.signals[0].name, std::string("a\0b c\n", 6));

  // A prefix of a longer buffer is taken by its length alone.
  BMCTrace Prefix(llvm::StringRef("counter", 5));
  EXPECT_EQ(Prefix.name, "count");
}

TEST(BMCTraceTest, NullNames) {
  BMCTrace Empty(llvm::StringRef(nullptr, 0));
  EXPECT_EQ(Empty.name, "");

  try {
    BMCTrace Refused(llvm::StringRef(nullptr, 3));
    FAIL() << "a null name with a length was accepted";
  } catch (const std::logic_error &E) {
    EXPECT_STREQ(E.what(), "basic_string: construction from null is not valid");
  }

  // addSignal takes a null name as empty whatever its length.
  EXPECT_EQ(Empty.addSignal(llvm::StringRef(nullptr, 0), 1), 0u);
  EXPECT_EQ(Empty.addSignal(llvm::StringRef(nullptr, 5), 2), 1u);
  EXPECT_EQ(Empty.signals[0].name, "");
  EXPECT_EQ(Empty.signals[1].name, "");
  EXPECT_EQ(Empty.signals[1].width, 2u);
}

TEST(BMCTraceTest, AddSignalNumbersInDeclarationOrder) {
  BMCTrace T("top");
  EXPECT_EQ(T.addSignal("en", 1), 0u);
  EXPECT_EQ(T.addSignal("count", 16), 1u);
  EXPECT_EQ(T.addSignal("en", 0), 2u);
  EXPECT_EQ(T.addSignal("wide", std::numeric_limits<unsigned>::max()), 3u);
  ASSERT_EQ(T.signals.size(), 4u);
  EXPECT_EQ(T.signals[0].name, "en");
  EXPECT_EQ(T.signals[0].width, 1u);
  EXPECT_EQ(T.signals[1].name, "count");
  EXPECT_EQ(T.signals[1].width, 16u);
  EXPECT_EQ(T.signals[2].name, "en");
  EXPECT_EQ(T.signals[2].width, 0u);
  EXPECT_EQ(T.signals[3].width, std::numeric_limits<unsigned>::max());
}

TEST(BMCTraceTest, AddSignalExtendsExistingRows) {
  BMCTrace T("top");
  T.addSignal("a", 1);
  T.record(0, 0, H0);
  T.record(1, 0, H1);
  uint64_t B = T.addSignal("b", 8);

  ASSERT_EQ(T.steps.size(), 2u);
  for (const Row &R : T.steps)
    EXPECT_EQ(R.size(), 2u);
  // Old slots keep their handles, the new signal has none yet.
  EXPECT_EQ(T.lookup(0, 0), Slot(H0));
  EXPECT_EQ(T.lookup(1, 0), Slot(H1));
  EXPECT_FALSE(T.lookup(0, B));
  EXPECT_FALSE(T.lookup(1, B));

  // The new slots are ordinary slots.
  T.record(0, B, H2);
  EXPECT_EQ(T.lookup(0, B), Slot(H2));
}

TEST(BMCTraceTest, EnsureStep) {
  struct Case {
    uint64_t InitialSteps;
    unsigned NumSignals;
    uint64_t Step;
    uint64_t ExpectedSteps;
  } Cases[] = {
      {0, 0, 0, 1}, {0, 2, 0, 1},  {2, 1, 0, 2},    {2, 1, 1, 2},
      {2, 1, 2, 3}, {2, 1, 9, 10}, {0, 3, 99, 100}, {5, 0, 7, 8},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(testing::Message()
                 << "initial " << C.InitialSteps << ", signals " << C.NumSignals
                 << ", step " << C.Step);
    BMCTrace T("t");
    for (unsigned I = 0; I != C.NumSignals; ++I)
      T.addSignal("s", 1);
    if (C.InitialSteps)
      T.ensureStep(C.InitialSteps - 1);
    // Existing rows must come through unchanged.
    if (C.NumSignals)
      for (uint64_t K = 0; K != C.InitialSteps; ++K)
        T.record(K, 0, H0);

    T.ensureStep(C.Step);
    EXPECT_EQ(T.steps.size(), C.ExpectedSteps);
    for (uint64_t K = 0; K != C.ExpectedSteps; ++K) {
      ASSERT_EQ(T.steps[K].size(), C.NumSignals);
      for (unsigned I = 0; I != C.NumSignals; ++I)
        EXPECT_EQ(T.lookup(K, I),
                  I == 0 && K < C.InitialSteps ? Slot(H0) : Slot());
    }
  }
}

TEST(BMCTraceTest, StepsWithoutSignalsGainSlotsLater) {
  BMCTrace T("t");
  T.ensureStep(2);
  ASSERT_EQ(T.steps.size(), 3u);
  expectEmptyRows(T);
  uint64_t S = T.addSignal("late", 4);
  expectEmptyRows(T);
  for (uint64_t K = 0; K != 3; ++K)
    EXPECT_FALSE(T.lookup(K, S));
}

TEST(BMCTraceTest, RecordCreatesMissingSteps) {
  BMCTrace T("t");
  T.addSignal("a", 1);
  T.addSignal("b", 1);
  T.record(4, 1, H1);
  ASSERT_EQ(T.steps.size(), 5u);
  for (uint64_t K = 0; K != 4; ++K)
    for (uint64_t I = 0; I != 2; ++I)
      EXPECT_FALSE(T.lookup(K, I));
  EXPECT_FALSE(T.lookup(4, 0));
  EXPECT_EQ(T.lookup(4, 1), Slot(H1));
}

TEST(BMCTraceTest, RecordReplacesAndKeepsNull) {
  BMCTrace T("t");
  T.addSignal("a", 1);
  T.record(0, 0, nullptr);
  Slot Null = T.lookup(0, 0);
  ASSERT_TRUE(Null.has_value());
  EXPECT_EQ(*Null, nullptr);

  T.record(0, 0, H0);
  T.record(0, 0, H1);
  EXPECT_EQ(T.lookup(0, 0), Slot(H1));
  T.record(0, 0, nullptr);
  EXPECT_EQ(T.lookup(0, 0), Slot(nullptr));
}

TEST(BMCTraceTest, RecordWithUnknownSignalDoesNothing) {
  BMCTrace T("t");
  // No signal at all: no step may appear.
  T.record(3, 0, H0);
  EXPECT_TRUE(T.steps.empty());

  T.addSignal("a", 1);
  T.record(0, 0, H0);
  for (uint64_t Sig : {uint64_t(1), uint64_t(2), MaxIndex}) {
    T.record(0, Sig, H1);
    T.record(7, Sig, H1);
    T.record(MaxIndex, Sig, H1);
  }
  ASSERT_EQ(T.steps.size(), 1u);
  ASSERT_EQ(T.steps[0].size(), 1u);
  EXPECT_EQ(T.lookup(0, 0), Slot(H0));
}

TEST(BMCTraceTest, LookupOutOfRangeChangesNothing) {
  BMCTrace T("t");
  T.addSignal("a", 1);
  T.record(1, 0, H0);
  // Behind the end of every row lies memory that still holds recorded
  // handles, so a look-up that read past the signal count would find one.
  for (Row &R : T.steps) {
    R.insert(R.end(), 3, Slot(H1));
    R.resize(1);
  }
  for (auto [Step, Sig] : {std::pair<uint64_t, uint64_t>{2, 0},
                           {MaxIndex, 0},
                           {0, 1},
                           {1, 1},
                           {1, 3},
                           {1, MaxIndex}})
    EXPECT_FALSE(T.lookup(Step, Sig)) << Step << ", " << Sig;
  EXPECT_EQ(T.steps.size(), 2u);
  EXPECT_FALSE(T.lookup(0, 0));
  EXPECT_EQ(T.lookup(1, 0), Slot(H0));
}

TEST(BMCTraceTest, StepsBeyondTheTableLimitRaiseLengthError) {
  for (unsigned NumSignals : {0u, 2u}) {
    for (uint64_t InitialSteps : {uint64_t(0), uint64_t(3)}) {
      BMCTrace T("t");
      for (unsigned I = 0; I != NumSignals; ++I)
        T.addSignal("s", 1);
      if (InitialSteps)
        T.ensureStep(InitialSteps - 1);
      bool Recorded = NumSignals && InitialSteps;
      if (Recorded)
        T.record(0, 1, H1);
      const uint64_t Limit = T.steps.max_size();
      for (uint64_t Step : {Limit, Limit + 1, MaxIndex - 1, MaxIndex}) {
        SCOPED_TRACE(testing::Message()
                     << "signals " << NumSignals << ", steps " << InitialSteps
                     << ", step " << Step);
        EXPECT_THROW(T.ensureStep(Step), std::length_error);
        if (NumSignals) {
          EXPECT_THROW(T.record(Step, 0, H0), std::length_error);
        }
        EXPECT_EQ(T.steps.size(), InitialSteps);
        if (Recorded) {
          EXPECT_EQ(T.lookup(0, 1), Slot(H1));
        }
      }
    }
  }
}

TEST(BMCTraceTest, CopyAndMove) {
  BMCTrace T("top");
  T.addSignal("a", 3);
  T.record(1, 0, H0);

  BMCTrace Copy = T;
  Copy.record(0, 0, H1);
  Copy.addSignal("b", 5);
  EXPECT_EQ(Copy.name, "top");
  EXPECT_EQ(Copy.lookup(1, 0), Slot(H0));
  EXPECT_EQ(Copy.lookup(0, 0), Slot(H1));
  // The original is independent of its copy.
  EXPECT_EQ(T.signals.size(), 1u);
  EXPECT_FALSE(T.lookup(0, 0));
  EXPECT_EQ(T.steps[0].size(), 1u);

  BMCTrace Moved = std::move(Copy);
  EXPECT_EQ(Moved.signals.size(), 2u);
  EXPECT_EQ(Moved.lookup(1, 0), Slot(H0));
  Moved = T;
  EXPECT_EQ(Moved.signals.size(), 1u);
  EXPECT_FALSE(Moved.lookup(0, 0));
}

} // namespace
