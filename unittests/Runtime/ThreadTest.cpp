//===- ThreadTest.cpp - Traces used from several threads ------------------===//
///
/// \file
/// Runs what the threading contract allows at once: several threads reading
/// one trace (lookup, and printTextTrace each to a stream of its own), and
/// several threads each building, growing, copying and printing a trace of
/// its own. Built with ThreadSanitizer in the tsan phase of test.sh, where a
/// data race fails the test; elsewhere it checks the results alone.
///
//===----------------------------------------------------------------------===//

#include "norvex/bmc/BMCTrace.h"
#include "llvm/Support/raw_ostream.h"
#include "gtest/gtest.h"
#include <cinttypes>
#include <cstdio>
#include <deque>
#include <string>
#include <thread>
#include <vector>

using namespace norvex::bmc;
using llvm::APInt;

namespace {

constexpr unsigned NumThreads = 8;

std::optional<APInt> decode(const void *H, unsigned Width) {
  const APInt &V = *static_cast<const APInt *>(H);
  if (V.getBitWidth() != Width)
    return std::nullopt;
  return V;
}

std::string printed(const BMCTrace &T, bool &Whole) {
  std::string Text;
  llvm::raw_string_ostream OS(Text);
  Whole = T.printTextTrace(OS, decode);
  return Text;
}

/// Runs \p Body(Index) on NumThreads threads at once and waits for them.
template <typename Fn> void onThreads(Fn Body) {
  std::vector<std::thread> Threads;
  for (unsigned I = 0; I != NumThreads; ++I)
    Threads.emplace_back(Body, I);
  for (std::thread &T : Threads)
    T.join();
}

TEST(ThreadTest, ReadersShareOneTrace) {
  const unsigned Widths[] = {1, 16, 64, 200};
  std::deque<APInt> Values;
  BMCTrace T("shared");
  for (unsigned Width : Widths)
    T.addSignal("s" + std::to_string(Width), Width);
  for (uint64_t K = 0; K != 64; ++K)
    for (uint64_t I = 0; I != std::size(Widths); ++I)
      T.record(K, I, &Values.emplace_back(Widths[I], K * 977 + I));
  bool Whole;
  const std::string Expected = printed(T, Whole);
  ASSERT_TRUE(Whole);

  std::vector<unsigned> Mismatches(NumThreads);
  onThreads([&](unsigned Thread) {
    for (unsigned Round = 0; Round != 20; ++Round) {
      bool RoundWhole;
      if (printed(T, RoundWhole) != Expected || !RoundWhole)
        ++Mismatches[Thread];
      for (uint64_t K = 0; K != T.steps.size(); ++K)
        for (uint64_t I = 0; I != std::size(Widths); ++I)
          if (T.lookup(K, I) !=
              std::optional<const void *>(&Values[K * std::size(Widths) + I]))
            ++Mismatches[Thread];
      if (T.lookup(64, 0) || T.lookup(0, std::size(Widths)))
        ++Mismatches[Thread];
    }
  });
  for (unsigned Thread = 0; Thread != NumThreads; ++Thread)
    EXPECT_EQ(Mismatches[Thread], 0u) << "thread " << Thread;
}

/// The text of the trace that thread \p Thread builds below.
std::string expectedText(unsigned Thread, uint64_t NumSteps) {
  std::string Text = "counterexample for t" + std::to_string(Thread) + ":\n";
  char Line[64];
  for (uint64_t K = 0; K != NumSteps; ++K) {
    Text += "cycle " + std::to_string(K) + ":\n";
    for (uint64_t I = 0; I != 3; ++I) {
      std::snprintf(Line, sizeof(Line), "  s%" PRIu64 " = 0x%" PRIx64 "\n", I,
                    (uint64_t(Thread) << 32) + K * 3 + I);
      Text += Line;
    }
  }
  return Text;
}

TEST(ThreadTest, EachThreadItsOwnTrace) {
  constexpr uint64_t NumSteps = 300;
  std::vector<std::string> Texts(NumThreads), CopyTexts(NumThreads);
  std::vector<unsigned char> Wholes(NumThreads);
  onThreads([&](unsigned Thread) {
    std::deque<APInt> Values;
    auto value = [&](uint64_t K, uint64_t I) {
      return &Values.emplace_back(100, (uint64_t(Thread) << 32) + K * 3 + I);
    };
    BMCTrace T("t" + std::to_string(Thread));
    // Signals declared between steps, steps grown one by one and far ahead.
    T.addSignal("s0", 100);
    for (uint64_t K = 0; K != NumSteps / 2; ++K)
      T.record(K, 0, value(K, 0));
    T.addSignal("s1", 100);
    T.ensureStep(NumSteps - 1);
    T.addSignal("s2", 100);
    for (uint64_t K = 0; K != NumSteps; ++K)
      for (uint64_t I = K < NumSteps / 2; I != 3; ++I)
        T.record(K, I, value(K, I));
    bool Whole;
    Texts[Thread] = printed(T, Whole);
    BMCTrace Copy = T;
    bool CopyWhole;
    CopyTexts[Thread] = printed(Copy, CopyWhole);
    Wholes[Thread] = Whole && CopyWhole;
  });
  for (unsigned Thread = 0; Thread != NumThreads; ++Thread) {
    SCOPED_TRACE(Thread);
    EXPECT_TRUE(Wholes[Thread]);
    EXPECT_EQ(Texts[Thread], expectedText(Thread, NumSteps));
    EXPECT_EQ(CopyTexts[Thread], Texts[Thread]);
  }
}

} // namespace
