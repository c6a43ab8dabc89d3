//===- FaultInjectionTest.cpp - Allocation failure at every point ---------===//
///
/// \file
/// Replaces operator new for the whole process with one that can be told to
/// fail at its k-th call, then runs a workload that touches every operation
/// of the trace, once for every k the workload reaches. Each time, the
/// std::bad_alloc must reach the caller unchanged and the failed call must
/// leave its trace exactly as a copy taken just before it: every row one
/// slot per signal, every recorded handle in place, lookup answering each
/// slot and printTextTrace writing the same text. Another trace must be
/// untouched.
///
/// The library is built without exception handling, so frames it owns run
/// no cleanups when an exception passes. Every block carries its size, so
/// the blocks and bytes that one failure point loses are counted, and must
/// stay within what the header allows for the failing call.
///
//===----------------------------------------------------------------------===//

#include "norvex/bmc/BMCTrace.h"
#include "llvm/ADT/APInt.h"
#include "llvm/ADT/SmallString.h"
#include "llvm/Support/raw_ostream.h"
#include "gtest/gtest.h"
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <iostream>
#include <new>
#include <string>
#include <typeinfo>

namespace {
/// While Armed, counts calls of operator new and fails the FailAt-th one.
bool Armed = false;
unsigned long Calls = 0;
unsigned long FailAt = 0;
/// Blocks and bytes taken by operator new and not yet given back.
long LiveBlocks = 0;
long LiveBytes = 0;

/// Each block starts with its size, padded to keep the block's alignment.
constexpr std::size_t HeaderSize = alignof(std::max_align_t);

void *allocate(std::size_t Size) {
  if (Armed && ++Calls == FailAt)
    throw std::bad_alloc();
  auto *Block = static_cast<char *>(std::malloc(HeaderSize + Size));
  if (!Block)
    throw std::bad_alloc();
  *reinterpret_cast<std::size_t *>(Block) = Size;
  ++LiveBlocks;
  LiveBytes += long(Size);
  return Block + HeaderSize;
}

void release(void *P) noexcept {
  if (!P)
    return;
  char *Block = static_cast<char *>(P) - HeaderSize;
  --LiveBlocks;
  LiveBytes -= long(*reinterpret_cast<std::size_t *>(Block));
  std::free(Block);
}
} // namespace

void *operator new(std::size_t Size) { return allocate(Size); }
void *operator new[](std::size_t Size) { return allocate(Size); }
void operator delete(void *P) noexcept { release(P); }
void operator delete[](void *P) noexcept { release(P); }
void operator delete(void *P, std::size_t) noexcept { release(P); }
void operator delete[](void *P, std::size_t) noexcept { release(P); }

using namespace norvex::bmc;
using llvm::APInt;

namespace {

/// The workload, one operation per entry; each may fail at any allocation
/// it makes.
enum Op {
  Construct,
  AddSignalEnable,
  AddSignalCounter,
  AddSignalWide,
  EnsureSteps,
  RecordExisting,
  RecordNextStep,
  RecordStepAfter,
  RecordFar,
  AddSignalWithRows,
  RecordEverySlot,
  Copy,
  PrintWide,
  Move,
  NumOps
};
const char *const OpNames[] = {"constructor",
                               "addSignal (first)",
                               "addSignal (second)",
                               "addSignal (third)",
                               "ensureStep (4 steps)",
                               "record (existing steps)",
                               "record (1 step, table grows)",
                               "record (1 step)",
                               "record (3 steps)",
                               "addSignal (9 rows)",
                               "record (every slot)",
                               "copy",
                               "printTextTrace (200 bits)",
                               "move"};
static_assert(std::size(OpNames) == NumOps);

/// Values the workload records: a narrow one and a 200-bit one, so that
/// decoding and formatting allocate too.
const APInt Narrow(8, 0xab);
const APInt Wide = APInt::getAllOnes(200);

std::optional<APInt> decode(const void *H, unsigned Width) {
  const APInt &V = *static_cast<const APInt *>(H);
  return V.zextOrTrunc(Width);
}

/// What the workload builds.
struct State {
  std::optional<BMCTrace> T;
  std::optional<BMCTrace> Copied;
};

void run(Op O, State &S) {
  BMCTrace &T = *S.T;
  switch (O) {
  case Construct:
    S.T.emplace("a trace name too long for the small-string buffer");
    return;
  case AddSignalEnable:
    T.addSignal("enable signal with a long name", 1);
    return;
  case AddSignalCounter:
    T.addSignal("counter signal with a long name", 8);
    return;
  case AddSignalWide:
    T.addSignal("wide accumulator with a long name", 200);
    return;
  case EnsureSteps:
    T.ensureStep(3);
    return;
  case RecordExisting:
    for (uint64_t K = 0; K != 4; ++K)
      for (uint64_t I = 0; I != 3; ++I)
        T.record(K, I, I == 2 ? &Wide : &Narrow);
    return;
  case RecordNextStep:
    T.record(4, 2, &Wide);
    return;
  case RecordStepAfter:
    T.record(5, 1, &Narrow);
    return;
  case RecordFar:
    T.record(8, 0, &Narrow);
    return;
  case AddSignalWithRows:
    T.addSignal("late signal with a long name", 8);
    return;
  case RecordEverySlot:
    for (uint64_t K = 0; K != 9; ++K)
      for (uint64_t I = 0; I != 4; ++I)
        T.record(K, I, I == 2 ? &Wide : &Narrow);
    return;
  case Copy:
    S.Copied.emplace(T);
    return;
  case PrintWide: {
    llvm::SmallString<1024> Text;
    llvm::raw_svector_ostream OS(Text);
    T.printTextTrace(OS, decode);
    return;
  }
  case Move: {
    BMCTrace Moved = std::move(*S.Copied);
    return;
  }
  case NumOps:
    break;
  }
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

std::string printed(const BMCTrace &T, bool &Whole) {
  std::string Text;
  llvm::raw_string_ostream OS(Text);
  Whole = T.printTextTrace(OS, decode);
  return Text;
}

/// Checks that \p T, after a failed call, is whole and equal to \p Before,
/// the copy taken just before the call.
void expectUnchanged(const BMCTrace &T, const BMCTrace &Before) {
  EXPECT_TRUE(sameTrace(T, Before));
  for (const auto &Row : T.steps)
    ASSERT_EQ(Row.size(), T.signals.size());
  // Every slot answers as recorded, and one beyond each end is empty.
  for (uint64_t K = 0; K <= Before.steps.size(); ++K)
    for (uint64_t I = 0; I <= Before.signals.size(); ++I) {
      bool InRange = K < Before.steps.size() && I < Before.signals.size();
      EXPECT_EQ(T.lookup(K, I),
                InRange ? Before.steps[K][I] : std::optional<const void *>())
          << "step " << K << ", signal " << I;
    }
  bool Whole, WholeBefore;
  std::string Text = printed(T, Whole);
  EXPECT_EQ(Text, printed(Before, WholeBefore));
  EXPECT_EQ(Whole, WholeBefore);
}

/// The blocks that a failure in \p O may lose, as the header states them:
/// none, except for the temporary table and the rows built by a call that
/// creates several steps, and the decoded value of the line being printed.
long allowedLoss(Op O) {
  switch (O) {
  case EnsureSteps:
    return 1 + 4;
  case RecordFar:
    return 1 + 3;
  case PrintWide:
    return 1;
  default:
    return 0;
  }
}

TEST(FaultInjectionTest, EveryAllocationFailureLeavesTheTraceWhole) {
  // An untouched neighbour, and a copy to compare it with.
  BMCTrace Other("neighbour trace with a long enough name");
  Other.addSignal("s", 8);
  Other.record(2, 0, &Narrow);
  const BMCTrace OtherBefore = Other;

  // How many allocations the workload makes when none fails, and the text
  // of the finished trace.
  unsigned long Total;
  {
    State S;
    Calls = 0;
    FailAt = 0;
    Armed = true;
    for (unsigned O = 0; O != NumOps; ++O)
      run(Op(O), S);
    Armed = false;
    Total = Calls;
    bool Whole;
    EXPECT_TRUE(printed(*S.T, Whole).size() > 9 * 4 * 10 && Whole);
  }
  ASSERT_GT(Total, 40u);
  // gtest keeps the capacity of its stack of traces, which the loop below
  // fills two deep: grow it now, so that the loop's counts are its own.
  {
    SCOPED_TRACE("warm");
    SCOPED_TRACE("up");
    SCOPED_TRACE("traces");
  }

  unsigned Tried[NumOps] = {}, Losing[NumOps] = {};
  long MaxBlocksLost[NumOps] = {}, MaxBytesLost[NumOps] = {};
  long TotalBytesLost = 0;
  for (unsigned long K = 1; K <= Total; ++K) {
    SCOPED_TRACE(testing::Message() << "allocation " << K << " of " << Total);
    long BlocksBefore = LiveBlocks, BytesBefore = LiveBytes;
    Op Failed = NumOps;
    {
      State S;
      Calls = 0;
      FailAt = K;
      for (unsigned O = 0; O != NumOps && Failed == NumOps; ++O) {
        std::optional<BMCTrace> Before = S.T;
        bool Caught = false;
        Armed = true;
        try {
          run(Op(O), S);
        } catch (const std::bad_alloc &E) {
          Caught = typeid(E) == typeid(std::bad_alloc);
          Failed = Op(O);
        }
        Armed = false;
        if (Failed == NumOps)
          continue;
        SCOPED_TRACE(OpNames[O]);
        EXPECT_TRUE(Caught);
        if (O == Construct)
          EXPECT_FALSE(S.T);
        else
          expectUnchanged(*S.T, *Before);
      }
      ASSERT_NE(Failed, NumOps) << "no allocation failed";
    }
    EXPECT_TRUE(sameTrace(Other, OtherBefore));
    long BlocksLost = LiveBlocks - BlocksBefore;
    long BytesLost = LiveBytes - BytesBefore;
    EXPECT_GE(BlocksLost, 0);
    EXPECT_LE(BlocksLost, allowedLoss(Failed)) << "in " << OpNames[Failed];
    ++Tried[Failed];
    Losing[Failed] += BlocksLost != 0;
    MaxBlocksLost[Failed] = std::max(MaxBlocksLost[Failed], BlocksLost);
    MaxBytesLost[Failed] = std::max(MaxBytesLost[Failed], BytesLost);
    TotalBytesLost += BytesLost;
  }

  std::string Report = std::to_string(Total) +
                       " allocation failure points; per operation: points "
                       "tried, points that lose blocks, most blocks / bytes "
                       "lost at one point:\n";
  for (unsigned O = 0; O != NumOps; ++O)
    Report += "  " + std::string(OpNames[O]) + ": " + std::to_string(Tried[O]) +
              ", " + std::to_string(Losing[O]) + ", " +
              std::to_string(MaxBlocksLost[O]) + " / " +
              std::to_string(MaxBytesLost[O]) + "\n";
  Report += "  bytes lost in all: " + std::to_string(TotalBytesLost) + "\n";
  std::cout << Report;
  RecordProperty("FailurePoints", int(Total));
  RecordProperty("BytesLost", int(TotalBytesLost));
}

} // namespace
