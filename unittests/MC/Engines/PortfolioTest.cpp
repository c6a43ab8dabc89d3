//===- PortfolioTest.cpp - Engines side by side ---------------------------===//
///
/// \file
/// The portfolio on engines that stand for the real ones: the first answer
/// wins and stops the others; the others start while the first runs (it
/// checks whether it must stop) or once it has ended; a first engine that
/// answers at once leaves the others unrun; once the first has reached the
/// bound the others are stopped after a grace, or at once in a race; without
/// an answer, "none up to the bound" is chosen over Unknown and errors.
/// Where the machine has an idle core for each of the others, all start at
/// once. Each test says how many cores are idle, so that none depends on
/// the machine's load.
///
//===----------------------------------------------------------------------===//

#include "norvex/mc/Portfolio.h"
#include "norvex/mc/Engine.h"
#include "gtest/gtest.h"
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

using namespace llvm;
using namespace norvex::mc;

namespace {

/// What a stand-in engine does: answers at once, or waits, checking whether
/// it must stop, until it must (or for a long time), then says Unknown.
enum class Act { Prove, Find, None, Unknown, Fail, WaitForStop };

class FakeEngine final : public Engine {
public:
  FakeEngine(Act What, const EngineOptions &Opts, std::atomic<unsigned> &Runs,
             std::atomic<bool> *Stopped = nullptr)
      : What(What), Opts(Opts), Runs(Runs), Stopped(Stopped) {}

  Expected<CheckResult> check(unsigned Bound) override {
    ++Runs;
    CheckResult R;
    switch (What) {
    case Act::Prove:
      R.Answer = CheckResult::Proved;
      return R;
    case Act::Find:
      R.Answer = CheckResult::Found;
      R.Depth = Bound;
      return R;
    case Act::None:
      R.Answer = CheckResult::NoneUpToBound;
      R.Depth = Bound;
      return R;
    case Act::Unknown:
      return R;
    case Act::Fail:
      return createStringError(std::errc::io_error, "engine failed");
    case Act::WaitForStop: {
      auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (!Opts.mustStop() && std::chrono::steady_clock::now() < Until)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
      if (Stopped)
        *Stopped = Opts.mustStop();
      return R;
    }
    }
    return R;
  }

private:
  Act What;
  EngineOptions Opts;
  std::atomic<unsigned> &Runs;
  std::atomic<bool> *Stopped;
};

struct PortfolioCase {
  const char *Name;
  Act First, Second;
  unsigned Jobs;
  CheckResult::Kind Answer;
  /// How many times each engine ran.
  unsigned FirstRuns, SecondRuns;
  /// Whether an engine that waits must have been stopped.
  bool FirstStopped = false, SecondStopped = false;
  /// Whether the engines race (PortfolioOptions::Race).
  bool Race = false;
};

class PortfolioTest : public testing::TestWithParam<PortfolioCase> {};

TEST_P(PortfolioTest, Answer) {
  const PortfolioCase &C = GetParam();
  std::atomic<unsigned> Runs[2] = {0, 0};
  std::atomic<bool> Stopped[2] = {false, false};
  std::vector<EngineMaker> Makers;
  for (unsigned I = 0; I != 2; ++I)
    Makers.push_back([&, I](const EngineOptions &Own) {
      return Expected<std::unique_ptr<Engine>>(std::make_unique<FakeEngine>(
          I ? C.Second : C.First, Own, Runs[I], &Stopped[I]));
    });
  PortfolioOptions How;
  How.Race = C.Race;
  How.IdleCores = nullptr;
  Expected<std::unique_ptr<Engine>> P =
      createPortfolio(Makers, C.Jobs, {}, How);
  ASSERT_TRUE(bool(P)) << toString(P.takeError());
  Expected<CheckResult> R = (*P)->check(7);
  ASSERT_TRUE(bool(R)) << toString(R.takeError());
  EXPECT_EQ(R->Answer, C.Answer);
  EXPECT_EQ(Runs[0], C.FirstRuns);
  EXPECT_EQ(Runs[1], C.SecondRuns);
  EXPECT_EQ(Stopped[0], C.FirstStopped);
  EXPECT_EQ(Stopped[1], C.SecondStopped);
}

const PortfolioCase Cases[] = {
    // The second starts while the first runs, answers, and stops it.
    {"SecondAnswersWhileFirstRuns", Act::WaitForStop, Act::Prove, 2,
     CheckResult::Proved, 1, 1, true},
    {"SecondFindsWhileFirstRuns", Act::WaitForStop, Act::Find, 3,
     CheckResult::Found, 1, 1, true},
    // A quick answer costs no other engine.
    {"FirstAnswersAtOnce", Act::Prove, Act::WaitForStop, 3, CheckResult::Proved,
     1, 0},
    {"FirstFindsAtOnce", Act::Find, Act::Prove, 2, CheckResult::Found, 1, 0},
    // A first engine without an answer lets the others run.
    {"FirstGivesUp", Act::Unknown, Act::Prove, 2, CheckResult::Proved, 1, 1},
    {"OneJob", Act::Unknown, Act::None, 1, CheckResult::NoneUpToBound, 1, 1},
    {"NoneOverError", Act::Fail, Act::None, 2, CheckResult::NoneUpToBound, 1,
     1},
    {"NoneOverUnknown", Act::None, Act::Unknown, 2, CheckResult::NoneUpToBound,
     1, 1},
    // Once the first has reached the bound, one that gets no proof is
    // stopped.
    {"GraceAfterBound", Act::None, Act::WaitForStop, 2,
     CheckResult::NoneUpToBound, 1, 1, false, true},
    // In a race, reaching the bound is an answer: the other engine is
    // stopped at once, or never runs.
    {"RaceSecondReachesBound", Act::WaitForStop, Act::None, 2,
     CheckResult::NoneUpToBound, 1, 1, true, false, true},
    {"RaceFirstReachesBound", Act::None, Act::WaitForStop, 2,
     CheckResult::NoneUpToBound, 1, 0, false, false, true},
    {"RaceSecondFinds", Act::WaitForStop, Act::Find, 2, CheckResult::Found, 1,
     1, true, false, true},
};

INSTANTIATE_TEST_SUITE_P(Engines, PortfolioTest, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<PortfolioCase> &I) {
                           return std::string(I.param.Name);
                         });

TEST(PortfolioErrorTest, FirstEnginesErrorWithoutOtherAnswer) {
  std::atomic<unsigned> Runs{0};
  std::vector<EngineMaker> Makers(2, [&](const EngineOptions &Own) {
    return Expected<std::unique_ptr<Engine>>(
        std::make_unique<FakeEngine>(Act::Fail, Own, Runs));
  });
  PortfolioOptions How;
  How.IdleCores = nullptr;
  Expected<std::unique_ptr<Engine>> P = createPortfolio(Makers, 2, {}, How);
  ASSERT_TRUE(bool(P));
  Expected<CheckResult> R = (*P)->check(3);
  ASSERT_FALSE(bool(R));
  EXPECT_EQ(toString(R.takeError()), "engine failed");
  EXPECT_EQ(Runs, 2u);
}

/// Gives up at once at \p Depth, with \p Reason.
class GivesUpAt final : public Engine {
public:
  GivesUpAt(unsigned Depth, const char *Reason)
      : Depth(Depth), Reason(Reason) {}
  Expected<CheckResult> check(unsigned) override {
    CheckResult R;
    R.Depth = Depth;
    R.Reason = Reason;
    return R;
  }

private:
  unsigned Depth;
  const char *Reason;
};

TEST(PortfolioRaceTest, TheEngineThatGotFurthestSaysWhy) {
  struct Case {
    unsigned FirstDepth, SecondDepth;
    bool Race;
    const char *Reason;
  } Cases[] = {
      // Alone, the first engine's reason; in a race, the furthest one's,
      // the later engine's when both got as far.
      {3, 3, false, "first"}, {3, 5, false, "first"}, {3, 3, true, "second"},
      {5, 3, true, "first"},  {3, 5, true, "second"},
  };
  for (const Case &C : Cases) {
    std::vector<EngineMaker> Makers = {
        [&](const EngineOptions &) -> Expected<std::unique_ptr<Engine>> {
          return std::make_unique<GivesUpAt>(C.FirstDepth, "first");
        },
        [&](const EngineOptions &) -> Expected<std::unique_ptr<Engine>> {
          return std::make_unique<GivesUpAt>(C.SecondDepth, "second");
        }};
    PortfolioOptions How;
    How.Race = C.Race;
    How.IdleCores = nullptr;
    Expected<std::unique_ptr<Engine>> P = createPortfolio(Makers, 2, {}, How);
    ASSERT_TRUE(bool(P)) << toString(P.takeError());
    Expected<CheckResult> R = (*P)->check(7);
    ASSERT_TRUE(bool(R)) << toString(R.takeError());
    EXPECT_EQ(R->Answer, CheckResult::Unknown);
    EXPECT_EQ(R->Reason, C.Reason)
        << C.FirstDepth << " " << C.SecondDepth << " " << C.Race;
  }
}

/// Gives up at once, and says when it is destroyed.
class GivesUp final : public Engine {
public:
  explicit GivesUp(std::atomic<bool> &Destroyed) : Destroyed(Destroyed) {}
  ~GivesUp() override { Destroyed = true; }
  Expected<CheckResult> check(unsigned) override { return CheckResult(); }

private:
  std::atomic<bool> &Destroyed;
};

TEST(PortfolioMemoryTest, AnEngineThatGivesUpIsDestroyedWhileTheFirstRuns) {
  // The first engine waits for the second to be destroyed, and reaches
  // the bound once it has been (or after ten seconds).
  std::atomic<bool> Destroyed{false}, SeenByFirst{false};
  std::vector<EngineMaker> Makers = {
      [&](const EngineOptions &Own) -> Expected<std::unique_ptr<Engine>> {
        struct Waits final : Engine {
          EngineOptions Opts;
          std::atomic<bool> &Destroyed, &Seen;
          Waits(const EngineOptions &Opts, std::atomic<bool> &Destroyed,
                std::atomic<bool> &Seen)
              : Opts(Opts), Destroyed(Destroyed), Seen(Seen) {}
          Expected<CheckResult> check(unsigned Bound) override {
            auto Until =
                std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!Destroyed && !Opts.mustStop() &&
                   std::chrono::steady_clock::now() < Until)
              std::this_thread::sleep_for(std::chrono::microseconds(100));
            Seen = Destroyed.load();
            CheckResult R;
            R.Answer = CheckResult::NoneUpToBound;
            R.Depth = Bound;
            return R;
          }
        };
        return std::make_unique<Waits>(Own, Destroyed, SeenByFirst);
      },
      [&](const EngineOptions &) -> Expected<std::unique_ptr<Engine>> {
        return std::make_unique<GivesUp>(Destroyed);
      }};
  PortfolioOptions How;
  How.IdleCores = nullptr;
  Expected<std::unique_ptr<Engine>> P = createPortfolio(Makers, 2, {}, How);
  ASSERT_TRUE(bool(P)) << toString(P.takeError());
  Expected<CheckResult> R = (*P)->check(5);
  ASSERT_TRUE(bool(R)) << toString(R.takeError());
  EXPECT_EQ(R->Answer, CheckResult::NoneUpToBound);
  EXPECT_TRUE(SeenByFirst);
}

/// Proves once every other engine has started, or after a fifth of a
/// second, checking whether it must stop meanwhile; says whether they had.
class ProvesOnceOthersRun final : public Engine {
public:
  ProvesOnceOthersRun(const EngineOptions &Opts, std::atomic<unsigned> &Others,
                      unsigned Wanted, std::atomic<bool> &Seen)
      : Opts(Opts), Others(Others), Wanted(Wanted), Seen(Seen) {}
  Expected<CheckResult> check(unsigned) override {
    auto Until =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    while (Others < Wanted && !Opts.mustStop() &&
           std::chrono::steady_clock::now() < Until)
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    Seen = Others >= Wanted;
    CheckResult R;
    R.Answer = CheckResult::Proved;
    return R;
  }

private:
  EngineOptions Opts;
  std::atomic<unsigned> &Others;
  unsigned Wanted;
  std::atomic<bool> &Seen;
};

TEST(PortfolioStartTest, EnginesStartTogetherWhereEachHasAnIdleCore) {
  struct Case {
    unsigned Engines, IdleCores;
    bool Together;
  } Cases[] = {
      {2, 0, false}, {2, 1, true}, {2, 5, true}, {3, 1, false}, {3, 2, true},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(std::to_string(C.Engines) + " engines, " +
                 std::to_string(C.IdleCores) + " idle cores");
    std::atomic<unsigned> Others{0};
    std::atomic<bool> Seen{false};
    std::vector<EngineMaker> Makers = {
        [&](const EngineOptions &Own) -> Expected<std::unique_ptr<Engine>> {
          return std::make_unique<ProvesOnceOthersRun>(Own, Others,
                                                       C.Engines - 1, Seen);
        }};
    for (unsigned I = 1; I != C.Engines; ++I)
      Makers.push_back([&](const EngineOptions &Own) {
        return Expected<std::unique_ptr<Engine>>(
            std::make_unique<FakeEngine>(Act::WaitForStop, Own, Others));
      });
    PortfolioOptions How;
    // Far longer than the first engine waits.
    How.HeadStart = std::chrono::hours(1);
    How.IdleCores = [&] { return C.IdleCores; };
    Expected<std::unique_ptr<Engine>> P =
        createPortfolio(Makers, C.Engines, {}, How);
    ASSERT_TRUE(bool(P)) << toString(P.takeError());
    Expected<CheckResult> R = (*P)->check(3);
    ASSERT_TRUE(bool(R)) << toString(R.takeError());
    EXPECT_EQ(R->Answer, CheckResult::Proved);
    EXPECT_EQ(Seen, C.Together);
    EXPECT_EQ(Others, C.Together ? C.Engines - 1 : 0u);
  }
}

} // namespace
