//===- PrintTextTraceTest.cpp - Text trace printer unit tests -------------===//
///
/// \file
/// Tests BMCTrace::printTextTrace: the text byte for byte, the result flag,
/// where printing stops, and the calls it makes to the decoding callback.
///
//===----------------------------------------------------------------------===//

#include "norvex/bmc/BMCTrace.h"
#include "llvm/ADT/APInt.h"
#include "llvm/Support/raw_ostream.h"
#include "gtest/gtest.h"
#include <csignal>
#include <deque>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace norvex::bmc;
using llvm::APInt;

namespace norvex {
namespace testing {
// Defined in HeaderClient.cpp, which includes nothing but the public header
// and raw_ostream.h.
bool printFromHeaderOnlyClient(llvm::raw_ostream &OS);
} // namespace testing
} // namespace norvex

namespace {

/// The worked example of the format: steps 0 and 1 of en (1 bit) and count
/// (16 bits), with count = 0 and then 171.
const char WorkedExampleText[] = "counterexample for top:\n"
                                 "cycle 0:\n"
                                 "  en = 0x1\n"
                                 "  count = 0x0\n"
                                 "cycle 1:\n"
                                 "  en = 0x1\n"
                                 "  count = 0xab\n";

/// A client that keeps its values as APInts and hands out their addresses
/// as handles. A null handle is one it cannot decode.
class PrintTextTraceTest : public testing::Test {
protected:
  std::deque<APInt> Values;
  std::vector<std::pair<const void *, unsigned>> Calls;

  const void *value(unsigned Width, uint64_t V) {
    return &Values.emplace_back(Width, V);
  }
  const void *value(APInt V) { return &Values.emplace_back(std::move(V)); }

  /// Prints \p T into \p Out, recording every decode call.
  bool print(const BMCTrace &T, std::string &Out) {
    llvm::raw_string_ostream OS(Out);
    return T.printTextTrace(
        OS, [this](const void *H, unsigned Width) -> std::optional<APInt> {
          Calls.emplace_back(H, Width);
          if (!H)
            return std::nullopt;
          return *static_cast<const APInt *>(H);
        });
  }

  /// Builds the worked example; \p Count1 is the handle of count at step 1.
  BMCTrace workedExample(std::optional<const void *> Count1) {
    BMCTrace T("top");
    uint64_t En = T.addSignal("en", 1);
    uint64_t Count = T.addSignal("count", 16);
    T.record(0, En, value(1, 1));
    T.record(0, Count, value(16, 0));
    T.record(1, En, value(1, 1));
    if (Count1)
      T.record(1, Count, *Count1);
    return T;
  }
};

TEST_F(PrintTextTraceTest, WorkedExample) {
  const void *Count1 = value(16, 171);
  BMCTrace T = workedExample(Count1);
  std::string Out;
  EXPECT_TRUE(print(T, Out));
  EXPECT_EQ(Out, WorkedExampleText);
  EXPECT_EQ(Out.size(), 93u);

  // One call per slot, in the order of the text, with the declared widths.
  std::vector<std::pair<const void *, unsigned>> Expected = {
      {*T.lookup(0, 0), 1},
      {*T.lookup(0, 1), 16},
      {*T.lookup(1, 0), 1},
      {Count1, 16}};
  EXPECT_EQ(Calls, Expected);
}

TEST_F(PrintTextTraceTest, StopsBeforeTheFailingValueLine) {
  // Variants of count at step 1 that each stop the worked example after its
  // sixth line.
  struct Case {
    const char *What;
    std::optional<const void *> Count1;
    size_t DecodeCalls;
  } Cases[] = {
      {"empty slot", std::nullopt, 3},
      {"undecodable", nullptr, 4},
      {"32-bit value", value(32, 171), 4},
      {"one bit wider", value(17, 171), 4},
      {"one bit narrower", value(15, 171), 4},
  };
  const std::string Prefix = std::string(WorkedExampleText, 78);
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.What);
    Calls.clear();
    BMCTrace T = workedExample(C.Count1);
    std::string Out;
    EXPECT_FALSE(print(T, Out));
    EXPECT_EQ(Out, Prefix);
    EXPECT_EQ(Calls.size(), C.DecodeCalls);
  }
}

TEST_F(PrintTextTraceTest, UndecodableAfterAValueOfTheSameWidth) {
  // Nothing of the previous line's value may stand in for an empty decode,
  // even when its width is the declared one.
  BMCTrace T("u");
  T.addSignal("count", 16);
  T.record(0, 0, value(16, 171));
  T.record(1, 0, nullptr);
  std::string Out;
  EXPECT_FALSE(print(T, Out));
  EXPECT_EQ(Out, "counterexample for u:\ncycle 0:\n  count = 0xab\ncycle 1:\n");
  EXPECT_EQ(Calls.size(), 2u);
}

TEST(HeaderOnlyClientTest, BuildsDecodesAndPrints) {
  std::string Out;
  llvm::raw_string_ostream OS(Out);
  EXPECT_TRUE(norvex::testing::printFromHeaderOnlyClient(OS));
  EXPECT_EQ(Out, "counterexample for client:\n"
                 "cycle 0:\n"
                 "  bit = 0x1\n"
                 "  wide = 0xf0123456789abcdef\n"
                 "cycle 1:\n"
                 "  bit = 0x0\n"
                 "  wide = 0x0\n");
}

TEST_F(PrintTextTraceTest, Digits) {
  struct Case {
    APInt Value;
    const char *Digits;
  } Cases[] = {
      {APInt(1, 0), "0"},
      {APInt(1, 1), "1"},
      {APInt(8, 0xff), "ff"},
      {APInt(16, 171), "ab"},
      {APInt(16, 0x00f0), "f0"},
      {APInt::getAllOnes(64), "ffffffffffffffff"},
      {APInt(65, 0), "0"},
      {APInt::getOneBitSet(65, 64), "10000000000000000"},
      {APInt::getAllOnes(160), "ffffffffffffffffffffffffffffffffffffffff"},
      {APInt::getAllOnes(161), "1ffffffffffffffffffffffffffffffffffffffff"},
      {APInt::getOneBitSet(200, 199),
       "80000000000000000000000000000000000000000000000000"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Digits);
    BMCTrace T("t");
    T.addSignal("v", C.Value.getBitWidth());
    T.record(0, 0, value(C.Value));
    std::string Out;
    EXPECT_TRUE(print(T, Out));
    EXPECT_EQ(Out, std::string("counterexample for t:\ncycle 0:\n  v = 0x") +
                       C.Digits + "\n");
  }
}

TEST_F(PrintTextTraceTest, TracesWithoutValueLines) {
  BMCTrace NoSteps("top");
  NoSteps.addSignal("en", 1);
  std::string Out;
  EXPECT_TRUE(print(NoSteps, Out));
  EXPECT_EQ(Out, "counterexample for top:\n");

  BMCTrace NoSignals("");
  NoSignals.ensureStep(11);
  Out.clear();
  EXPECT_TRUE(print(NoSignals, Out));
  std::string Expected = "counterexample for :\n";
  for (int K = 0; K != 12; ++K)
    Expected += "cycle " + std::to_string(K) + ":\n";
  EXPECT_EQ(Out, Expected);
  EXPECT_TRUE(Calls.empty());
}

TEST_F(PrintTextTraceTest, NamesAreWrittenAsStored) {
  std::string TraceName("a:b\0c", 5);
  std::string SignalName(" x = 0x\0\n", 9);
  BMCTrace T(TraceName);
  T.addSignal(SignalName, 4);
  T.addSignal("", 4);
  T.record(0, 0, value(4, 9));
  T.record(0, 1, value(4, 10));
  std::string Out;
  EXPECT_TRUE(print(T, Out));
  EXPECT_EQ(Out, "counterexample for " + TraceName + ":\ncycle 0:\n  " +
                     SignalName + " = 0x9\n   = 0xa\n");
}

TEST_F(PrintTextTraceTest, SignalDeclaredAfterRecordedSteps) {
  BMCTrace T = workedExample(value(16, 171));
  T.addSignal("late", 8);
  std::string Out;
  EXPECT_FALSE(print(T, Out));
  EXPECT_EQ(Out, "counterexample for top:\n"
                 "cycle 0:\n"
                 "  en = 0x1\n"
                 "  count = 0x0\n");
  EXPECT_EQ(Calls.size(), 2u);
}

TEST_F(PrintTextTraceTest, GapInTheSteps) {
  BMCTrace T("g");
  T.addSignal("a", 8);
  T.addSignal("b", 8);
  for (uint64_t K : {0, 2})
    for (uint64_t I : {0, 1})
      T.record(K, I, value(8, K * 16 + I));
  std::string Out;
  EXPECT_FALSE(print(T, Out));
  EXPECT_EQ(Out, "counterexample for g:\n"
                 "cycle 0:\n"
                 "  a = 0x0\n"
                 "  b = 0x1\n"
                 "cycle 1:\n");
  EXPECT_EQ(Calls.size(), 2u);
}

TEST_F(PrintTextTraceTest, StepNumbersAreDecimal) {
  BMCTrace T("n");
  T.addSignal("x", 8);
  const void *H = value(8, 0);
  for (uint64_t K = 0; K != 101; ++K)
    T.record(K, 0, H);
  std::string Out;
  EXPECT_TRUE(print(T, Out));
  EXPECT_NE(Out.find("\ncycle 9:\n  x = 0x0\ncycle 10:\n"), std::string::npos);
  EXPECT_TRUE(llvm::StringRef(Out).ends_with("\ncycle 100:\n  x = 0x0\n"));
}

TEST_F(PrintTextTraceTest, PrintingTwiceRepeatsTheText) {
  BMCTrace T = workedExample(value(16, 171));
  std::string Out;
  {
    llvm::raw_string_ostream OS(Out);
    auto Decode = [](const void *H, unsigned) -> std::optional<APInt> {
      return *static_cast<const APInt *>(H);
    };
    EXPECT_TRUE(T.printTextTrace(OS, Decode));
    EXPECT_TRUE(T.printTextTrace(OS, Decode));
  }
  EXPECT_EQ(Out, std::string(WorkedExampleText) + WorkedExampleText);
  // Recording may go on after printing.
  T.record(2, 0, value(1, 0));
  Out.clear();
  EXPECT_FALSE(print(T, Out));
  EXPECT_EQ(Out, std::string(WorkedExampleText) + "cycle 2:\n  en = 0x0\n");
}

/// A buffered stream that counts how often its buffer is handed down.
class CountingStream : public llvm::raw_ostream {
public:
  std::string Text;
  unsigned Writes = 0;
  CountingStream() { SetBufferSize(1 << 16); }

private:
  void write_impl(const char *Ptr, size_t Size) override {
    ++Writes;
    Text.append(Ptr, Size);
  }
  uint64_t current_pos() const override { return Text.size(); }
};

TEST_F(PrintTextTraceTest, DoesNotFlush) {
  BMCTrace T = workedExample(value(16, 171));
  CountingStream OS;
  EXPECT_TRUE(T.printTextTrace(OS, [](const void *H, unsigned) {
    return std::optional<APInt>(*static_cast<const APInt *>(H));
  }));
  EXPECT_EQ(OS.Writes, 0u);
  EXPECT_EQ(OS.GetNumBytesInBuffer(), 93u);
  OS.flush();
  EXPECT_EQ(OS.Text, WorkedExampleText);
}

/// An unbuffered stream whose every write fails: into /dev/full, or into a
/// pipe whose reading end is closed (with SIGPIPE ignored).
std::unique_ptr<llvm::raw_fd_ostream> failingStream(bool Pipe) {
  int FD = -1;
  if (Pipe) {
    int Ends[2];
    if (pipe(Ends) != 0)
      return nullptr;
    close(Ends[0]);
    FD = Ends[1];
  } else {
    FD = open("/dev/full", O_WRONLY);
  }
  if (FD < 0)
    return nullptr;
  return std::make_unique<llvm::raw_fd_ostream>(FD, /*shouldClose=*/true,
                                                /*unbuffered=*/true);
}

TEST_F(PrintTextTraceTest, WriteErrorsDoNotChangeTheResult) {
  auto OldHandler = std::signal(SIGPIPE, SIG_IGN);
  for (bool Pipe : {false, true}) {
    for (bool Whole : {true, false}) {
      SCOPED_TRACE(testing::Message() << (Pipe ? "closed pipe" : "/dev/full")
                                      << (Whole ? ", whole" : ", partial"));
      BMCTrace T = workedExample(Whole ? std::optional(value(16, 171))
                                       : std::optional<const void *>());
      const auto StepsBefore = T.steps;
      std::string Good;
      bool Expected = print(T, Good);
      auto CallsOnGood = Calls;
      Calls.clear();

      std::unique_ptr<llvm::raw_fd_ostream> OS = failingStream(Pipe);
      ASSERT_TRUE(OS);
      bool Result = T.printTextTrace(
          *OS, [this](const void *H, unsigned Width) -> std::optional<APInt> {
            Calls.emplace_back(H, Width);
            return *static_cast<const APInt *>(H);
          });
      EXPECT_EQ(Result, Expected);
      EXPECT_EQ(Calls, CallsOnGood);
      EXPECT_EQ(T.steps, StepsBefore);
      EXPECT_TRUE(OS->has_error());
      OS->clear_error(); // The stream's owner deals with its errors.
      Calls.clear();
    }
  }
  std::signal(SIGPIPE, OldHandler);
}

} // namespace
