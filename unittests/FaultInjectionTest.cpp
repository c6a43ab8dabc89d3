//===- FaultInjectionTest.cpp - Allocation failure at every point ---------===//
///
/// \file
/// Replaces operator new for the whole process with one that can be told to
/// fail at its k-th call, then runs a workload that touches every operation
/// of the trace once for every k the workload reaches. Each time, the
/// std::bad_alloc must reach the caller unchanged, another trace must be
/// untouched, and the failed trace must be destroyable; run under a
/// sanitizer or memcheck, the destruction is checked for invalid accesses.
///
/// The library is built without exception handling, so frames it owns run
/// no cleanups when an exception passes: blocks may leak on this path.
///
//===----------------------------------------------------------------------===//

#include "norvex/bmc/BMCTrace.h"
#include "llvm/ADT/APInt.h"
#include "llvm/ADT/SmallString.h"
#include "llvm/Support/raw_ostream.h"
#include "gtest/gtest.h"
#include <cstdlib>
#include <iostream>
#include <new>
#include <typeinfo>

namespace {
/// While Armed, counts calls of operator new and fails the FailAt-th one.
bool Armed = false;
unsigned long Calls = 0;
unsigned long FailAt = 0;

void *allocate(std::size_t Size) {
  if (Armed && ++Calls == FailAt)
    throw std::bad_alloc();
  if (void *P = std::malloc(Size ? Size : 1))
    return P;
  throw std::bad_alloc();
}
} // namespace

void *operator new(std::size_t Size) { return allocate(Size); }
void *operator new[](std::size_t Size) { return allocate(Size); }
void operator delete(void *P) noexcept { std::free(P); }
void operator delete[](void *P) noexcept { std::free(P); }
void operator delete(void *P, std::size_t) noexcept { std::free(P); }
void operator delete[](void *P, std::size_t) noexcept { std::free(P); }

using namespace norvex::bmc;
using llvm::APInt;

namespace {

enum Stage {
  Construct,
  AddSignal,
  EnsureStep,
  Record,
  AddSignalLate,
  Copy,
  Print,
  Move,
  NumStages
};
const char *const StageNames[] = {
    "constructor",      "addSignal", "ensureStep",     "record (growing)",
    "addSignal (rows)", "copy",      "printTextTrace", "move"};

/// Values the workload records: a narrow one and a 200-bit one, so that
/// decoding and formatting allocate too.
const APInt Narrow(8, 0xab);
const APInt Wide = APInt::getAllOnes(200);

std::optional<APInt> decode(const void *H, unsigned Width) {
  const APInt &V = *static_cast<const APInt *>(H);
  return V.zextOrTrunc(Width);
}

/// Touches every operation once. \p Reached is the last stage entered.
void workload(std::optional<BMCTrace> &T, Stage &Reached) {
  Reached = Construct;
  T.emplace("a trace name too long for the small-string buffer");
  Reached = AddSignal;
  T->addSignal("enable signal with a long name", 1);
  T->addSignal("counter signal with a long name", 8);
  T->addSignal("wide accumulator with a long name", 200);
  Reached = EnsureStep;
  T->ensureStep(3);
  Reached = Record;
  for (uint64_t K = 0; K != 4; ++K)
    for (uint64_t I = 0; I != 3; ++I)
      T->record(K, I, I == 2 ? &Wide : &Narrow);
  T->record(6, 0, &Narrow);
  Reached = AddSignalLate;
  uint64_t Late = T->addSignal("late", 8);
  for (uint64_t K = 0; K != 7; ++K)
    T->record(K, Late, &Narrow);
  (void)T->lookup(6, Late);
  Reached = Copy;
  BMCTrace Copied = *T;
  Reached = Print;
  llvm::SmallString<1024> Text;
  llvm::raw_svector_ostream OS(Text);
  Copied.printTextTrace(OS, decode);
  Reached = Move;
  BMCTrace Moved = std::move(Copied);
}

/// True when every row holds one slot per signal.
bool rowsMatchSignals(const BMCTrace &T) {
  for (const auto &Row : T.steps)
    if (Row.size() != T.signals.size())
      return false;
  return true;
}

bool sameTrace(const BMCTrace &A, const BMCTrace &B) {
  if (A.name != B.name || A.steps != B.steps ||
      A.signals.size() != B.signals.size())
    return false;
  for (size_t I = 0; I != A.signals.size(); ++I)
    if (A.signals[I].name != B.signals[I].name ||
        A.signals[I].width != B.signals[I].width)
      return false;
  return true;
}

TEST(FaultInjectionTest, EveryAllocationCanFail) {
  // An untouched neighbour, and a copy to compare it with.
  BMCTrace Other("neighbour trace with a long enough name");
  Other.addSignal("s", 8);
  Other.record(2, 0, &Narrow);
  const BMCTrace OtherBefore = Other;

  // How many allocations the workload makes when none fails.
  std::optional<BMCTrace> T;
  Stage Reached;
  Calls = 0;
  FailAt = 0;
  Armed = true;
  workload(T, Reached);
  Armed = false;
  const unsigned long Total = Calls;
  ASSERT_GT(Total, 30u);
  T.reset();

  unsigned FailuresAt[NumStages] = {}, Consistent[NumStages] = {};
  for (unsigned long K = 1; K <= Total; ++K) {
    SCOPED_TRACE(testing::Message() << "allocation " << K << " of " << Total);
    Calls = 0;
    FailAt = K;
    bool Caught = false;
    Armed = true;
    try {
      workload(T, Reached);
    } catch (const std::bad_alloc &E) {
      Caught = typeid(E) == typeid(std::bad_alloc);
    }
    Armed = false;
    EXPECT_TRUE(Caught) << "in " << StageNames[Reached];
    ++FailuresAt[Reached];
    if (!T || rowsMatchSignals(*T))
      ++Consistent[Reached];
    EXPECT_TRUE(sameTrace(Other, OtherBefore));
    T.reset(); // Destroying the failed trace must be sound.
  }

  std::string Report = "allocation failure points per stage (trace "
                       "consistent afterwards / tried):\n";
  for (unsigned S = 0; S != NumStages; ++S)
    Report += "  " + std::string(StageNames[S]) + ": " +
              std::to_string(Consistent[S]) + " / " +
              std::to_string(FailuresAt[S]) + "\n";
  std::cout << Report;
  RecordProperty("FailurePoints", int(Total));
}

} // namespace
