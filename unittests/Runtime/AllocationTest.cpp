//===- AllocationTest.cpp - Heap use on the hot paths ---------------------===//
///
/// \file
/// Counts heap allocations around the operations that a checker calls once
/// per step and signal, and around printing.
///
//===----------------------------------------------------------------------===//

#include "HeapCounter.h"
#include "norvex/bmc/BMCTrace.h"
#include "llvm/ADT/APInt.h"
#include "llvm/ADT/ArrayRef.h"
#include "llvm/ADT/SmallString.h"
#include "llvm/Support/raw_ostream.h"
#include "gtest/gtest.h"
#include <cstdint>
#include <stdexcept>
#include <vector>

using namespace norvex::bmc;
using llvm::APInt;
using norvex::testing::HeapCounter;

namespace {

/// A client that keeps each value as 64-bit words, lowest word first.
struct WordClient {
  std::vector<std::vector<uint64_t>> Words;
  /// Allocations made inside decode, by building the APInts.
  unsigned long DecodeAllocations = 0;

  const void *value(const APInt &V) {
    return Words.emplace_back(V.getRawData(), V.getRawData() + V.getNumWords())
        .data();
  }

  bool print(const BMCTrace &T, llvm::raw_ostream &OS) {
    return T.printTextTrace(
        OS, [this](const void *H, unsigned Width) -> std::optional<APInt> {
          HeapCounter InDecode;
          APInt V(Width,
                  llvm::ArrayRef<uint64_t>(static_cast<const uint64_t *>(H),
                                           APInt::getNumWords(Width)));
          DecodeAllocations += InDecode.allocations();
          return V;
        });
  }
};

TEST(AllocationTest, StoreOnExistingStepsAllocatesNothing) {
  BMCTrace T("t");
  for (int I = 0; I != 32; ++I)
    T.addSignal("s", 8);
  T.ensureStep(99);
  int Value;

  HeapCounter Counter;
  for (uint64_t K = 0; K != 100; ++K) {
    T.ensureStep(K);
    for (uint64_t I = 0; I != 32; ++I) {
      T.record(K, I, &Value);
      EXPECT_TRUE(T.lookup(K, I));
    }
    T.record(K, 32, &Value);
    EXPECT_FALSE(T.lookup(K, 32));
  }
  EXPECT_FALSE(T.lookup(100, 0));
  EXPECT_EQ(Counter.allocations(), 0u);
}

TEST(AllocationTest, GrowingCostsOneRowPerStep) {
  struct Case {
    unsigned NumSignals;
    uint64_t InitialSteps;
    uint64_t Step;
  } Cases[] = {{0, 0, 99}, {0, 5, 6}, {3, 0, 0}, {3, 2, 9}, {32, 10, 10009}};
  for (const Case &C : Cases) {
    SCOPED_TRACE(testing::Message()
                 << C.NumSignals << " signals, " << C.InitialSteps
                 << " steps, step " << C.Step);
    uint64_t NewRows = C.Step + 1 - C.InitialSteps;
    for (bool Reserved : {true, false}) {
      BMCTrace T("t");
      for (unsigned I = 0; I != C.NumSignals; ++I)
        T.addSignal("s", 8);
      if (C.InitialSteps)
        T.ensureStep(C.InitialSteps - 1);
      if (Reserved)
        T.steps.reserve(C.Step + 1);

      HeapCounter Counter;
      T.ensureStep(C.Step);
      unsigned long Allocations = Counter.allocations();
      ASSERT_EQ(T.steps.size(), C.Step + 1);
      // Rows without slots take no memory; several new rows are built in a
      // temporary table first; a table that must grow does so once.
      unsigned long Rows = C.NumSignals ? NewRows + (NewRows > 1) : 0;
      EXPECT_LE(Allocations, Rows + (Reserved ? 0 : 1)) << Reserved;
    }
  }
}

TEST(AllocationTest, OneByOneGrowthReallocatesGeometrically) {
  // Recording step after step and declaring signal after signal must not
  // reallocate the step table, a row or the signal list on every call: that
  // would make both quadratic.
  constexpr unsigned NumSteps = 1024, NumRows = 16, NumSignals = 64;
  constexpr unsigned Doublings = 11; // Enough to grow 1 to 1024 by doubling.
  int Value;
  {
    BMCTrace T("t");
    T.addSignal("s", 8);
    HeapCounter Counter;
    for (uint64_t K = 0; K != NumSteps; ++K)
      T.record(K, 0, &Value);
    // One block per row, and the table's.
    EXPECT_LE(Counter.allocations(), NumSteps + Doublings);
  }
  {
    BMCTrace T("t");
    T.ensureStep(NumRows - 1);
    HeapCounter Counter;
    for (unsigned I = 0; I != NumSignals; ++I)
      T.addSignal("s", 8);
    // Names fit in the string itself; every row and the list double.
    EXPECT_LE(Counter.allocations(), (NumRows + 1) * Doublings);
    for (const auto &Row : T.steps)
      EXPECT_EQ(Row.size(), NumSignals);
  }
}

TEST(AllocationTest, RefusedCallsGiveBackEverythingTheyTook) {
  // The library cannot clean up as an exception passes, so a call that is
  // refused must not hold a block at that point: every block taken between
  // the call and the end of its handler is given back.
  for (unsigned NumSignals : {0u, 3u}) {
    BMCTrace T("t");
    for (unsigned I = 0; I != NumSignals; ++I)
      T.addSignal("s", 8);
    T.ensureStep(2);
    const uint64_t Limit = T.steps.max_size();
    for (uint64_t Step : {Limit, Limit + 1, UINT64_MAX - 1, UINT64_MAX}) {
      SCOPED_TRACE(testing::Message()
                   << NumSignals << " signals, step " << Step);
      HeapCounter Counter;
      bool Refused = false;
      try {
        if (NumSignals)
          T.record(Step, 0, &T);
        else
          T.ensureStep(Step);
      } catch (const std::length_error &) {
        Refused = true;
      }
      unsigned long Allocations = Counter.allocations();
      unsigned long Releases = Counter.releases();
      EXPECT_TRUE(Refused);
      EXPECT_EQ(Releases, Allocations);
      EXPECT_EQ(T.steps.size(), 3u);
    }
  }

  HeapCounter Counter;
  bool Refused = false;
  try {
    BMCTrace T(llvm::StringRef(nullptr, 5));
  } catch (const std::logic_error &) {
    Refused = true;
  }
  unsigned long Allocations = Counter.allocations();
  EXPECT_TRUE(Refused);
  EXPECT_EQ(Counter.releases(), Allocations);
}

TEST(AllocationTest, PrintingUpTo64BitsAllocatesNothing) {
  for (unsigned Width : {1u, 8u, 16u, 63u, 64u}) {
    SCOPED_TRACE(Width);
    WordClient Client;
    BMCTrace T("t");
    for (int I = 0; I != 8; ++I)
      T.addSignal("signal", Width);
    for (uint64_t K = 0; K != 200; ++K)
      for (uint64_t I = 0; I != 8; ++I)
        T.record(K, I, Client.value(APInt::getAllOnes(Width) - K * 8 - I));

    llvm::SmallString<0> Text;
    Text.reserve(1 << 16);
    llvm::raw_svector_ostream Out(Text);
    llvm::raw_null_ostream Null;
    Null << "warm"; // The null stream allocates its buffer on first use.

    HeapCounter Counter;
    bool Printed = Client.print(T, Out) && Client.print(T, Null);
    unsigned long Allocations = Counter.allocations();
    EXPECT_TRUE(Printed);
    EXPECT_EQ(Allocations, 0u);
    EXPECT_GT(Text.size(), 200u * 8 * 10);
  }
}

TEST(AllocationTest, DigitBufferGoesToTheHeapOnlyAbove40Digits) {
  struct Case {
    APInt Value;
    unsigned long BufferAllocations;
  } Cases[] = {
      {APInt::getAllOnes(65), 0},  {APInt::getAllOnes(128), 0},
      {APInt::getAllOnes(160), 0}, {APInt(200, 1), 0},
      {APInt::getAllOnes(161), 1}, {APInt::getOneBitSet(200, 199), 1},
      {APInt::getAllOnes(320), 1},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Value.getBitWidth());
    WordClient Client;
    BMCTrace T("t");
    T.addSignal("v", C.Value.getBitWidth());
    T.record(0, 0, Client.value(C.Value));

    // What formatting costs on its own, into a buffer that never grows.
    llvm::SmallVector<char, 40> Big;
    Big.reserve(512);
    HeapCounter Format;
    C.Value.toString(Big, 16, false, false, false, false);
    unsigned long FormatAllocations = Format.allocations();

    llvm::raw_null_ostream Null;
    Null << "warm"; // The null stream allocates its buffer on first use.
    HeapCounter Print;
    bool Printed = Client.print(T, Null);
    unsigned long Allocations = Print.allocations();
    unsigned long Releases = Print.releases();
    EXPECT_TRUE(Printed);
    EXPECT_EQ(Allocations, Client.DecodeAllocations + FormatAllocations +
                               C.BufferAllocations);
    // Everything taken for the line is given back with it.
    EXPECT_EQ(Releases, Allocations);
  }
}

} // namespace
