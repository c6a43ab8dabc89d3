//===- KInduction.cpp - Proofs by k-induction over backends ---------------===//
///
/// \file
/// Proves that no bad property can hold, or finds a shortest counterexample,
/// with two unrollings. The base case is bounded model checking from the
/// initial states. The inductive step at K starts from free states and asks
/// for K+1 frames on which every constraint holds at every frame, no bad
/// property holds at frames 0 to K-1, some bad property holds at frame K,
/// and every two frames differ in the states that have a next value. Its
/// frames only ever grow at the end, so everything but "bad at frame K" is
/// added for good. Two frames are kept apart only once a run of the solver
/// has them equal, which leaves most pairs out on long unrollings. Reading
/// every state of every frame of a run costs more than the solve on long
/// unrollings whose runs are simple paths anyway, so after a depth whose
/// runs had no two equal frames a few depths take their runs unread
/// (KInductionOptions::PathCheckSpread): a step without some of the
/// "differ" constraints has every run it has with them, so its proofs hold.
///
/// Each depth K is first checked by the base case and only then by the
/// step, so a proof at K is claimed only once no run of steps 0 to K reaches
/// a bad property. Then a shortest counterexample, at some step D > K,
/// would end in K+1 frames that the step allows: its constraints hold at
/// every step, no bad property holds before D, and two steps I < J (I > 0
/// as D > K) equal in the states with a next value could be cut out of it
/// to give a shorter one: the other states are free at step I, so they may
/// take their values of step J.
/// Constraints that leave some states without a successor only remove runs
/// from the step, never a counterexample from the base case.
///
/// In a portfolio, bounded model checking beside k-induction says how many
/// steps it has refuted (EngineOptions::BaseCase); once it has got as far
/// as the base case here, k-induction waits for it at each depth rather
/// than unrolling from the initial states a second time, and decides the
/// base case itself again only if it stops.
///
//===----------------------------------------------------------------------===//

#include "norvex/btor2/ArrayValue.h"
#include "norvex/mc/Backend.h"
#include "norvex/mc/Engine.h"
#include "llvm/ADT/Hashing.h"
#include "llvm/ADT/SmallVector.h"
#include "llvm/Support/raw_ostream.h"
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace llvm;
using namespace norvex::btor2;
using namespace norvex::mc;

namespace {

/// The inductive step on one backend from free states.
class InductiveStep {
public:
  InductiveStep(const Model &M, std::unique_ptr<Backend> B,
                KInductionOptions Settings);

  /// Extends the unrolling to frames 0 to \p K and decides whether the step
  /// at \p K has a run: Unsat means that it holds. Depths are checked in
  /// increasing order. The runs of the \p Last depth a search reaches are
  /// always read, so that whatever a step that reads every depth's would
  /// prove up to it is proved.
  Expected<SolveResult> check(unsigned K, bool Last = true);

  /// The solver calls the last check made.
  unsigned getNumCalls() const { return NumCalls; }

  /// Why the last check gave Unknown.
  std::string getReasonUnknown() const { return B->getReasonUnknown(); }

private:
  const Model &M;
  std::unique_ptr<Backend> B;
  KInductionOptions Settings;
  /// The states that two frames must differ in: those of the cone with a
  /// next value, words and arrays apart.
  std::vector<unsigned> Words, Arrays;
  /// The first depth whose runs are read for equal frames.
  unsigned NextRead = 0;
  unsigned NumCalls = 0;

  /// Adds frame getNumFrames() with its constraints, no bad property at the
  /// frame before and, if eager, its states differing from every earlier
  /// frame's.
  Error addFrame();
  /// Adds "frames \p A and \p B differ" for good.
  Error addDiffer(unsigned A, unsigned Frame);
  /// After a Sat solve: adds "differ" for the frames whose states equal
  /// those of an earlier frame. Returns how many it added.
  Expected<unsigned> separateEqualFrames();
  /// After a Sat solve: a hash of the words of \p Frame's states.
  Expected<uint64_t> hashFrame(unsigned Frame);
  /// After a Sat solve: whether frames \p A and \p Later have equal states.
  Expected<bool> framesEqual(unsigned A, unsigned Later);
};

InductiveStep::InductiveStep(const Model &M, std::unique_ptr<Backend> B,
                             KInductionOptions Settings)
    : M(M), B(std::move(B)), Settings(Settings) {
  for (const StateInfo &S : M.States)
    if (S.Next && M.InCone[S.Node])
      (M.Nodes[S.Node].isArray() ? Arrays : Words).push_back(S.Node);
}

Error InductiveStep::addDiffer(unsigned A, unsigned Frame) {
  Expected<Lit> Differ = B->getStatesDiffer(A, Frame);
  if (!Differ)
    return Differ.takeError();
  return B->addClause({*Differ});
}

Error InductiveStep::addFrame() {
  unsigned Frame = B->getNumFrames();
  if (Error Err = B->addFrame())
    return Err;
  Expected<Lit> Constraints = B->getConstraints(Frame);
  if (!Constraints)
    return Constraints.takeError();
  if (Error Err = B->addClause({*Constraints}))
    return Err;
  if (Frame == 0)
    return Error::success();
  Expected<Lit> BadBefore = B->getAnyBad(Frame - 1);
  if (!BadBefore)
    return BadBefore.takeError();
  if (Error Err = B->addClause({-*BadBefore}))
    return Err;
  if (Settings.Paths == SimplePaths::Lazy)
    return Error::success();
  for (unsigned A = 0; A != Frame; ++A)
    if (Error Err = addDiffer(A, Frame))
      return Err;
  return Error::success();
}

Expected<uint64_t> InductiveStep::hashFrame(unsigned Frame) {
  uint64_t Hash = 0;
  for (unsigned Node : Words) {
    Expected<APInt> Value = B->getValue(Frame, Node);
    if (!Value)
      return Value.takeError();
    uint64_t Bits = Value->getBitWidth() <= 64 ? Value->getZExtValue()
                                               : size_t(hash_value(*Value));
    // One round of a multiplicative mix per word: collisions only cost a
    // comparison.
    Hash = (Hash ^ Bits) * 0x9e3779b97f4a7c15ULL;
    Hash ^= Hash >> 29;
  }
  return Hash;
}

Expected<bool> InductiveStep::framesEqual(unsigned A, unsigned Later) {
  for (unsigned Node : Words) {
    Expected<APInt> InA = B->getValue(A, Node);
    if (!InA)
      return InA.takeError();
    Expected<APInt> InLater = B->getValue(Later, Node);
    if (!InLater)
      return InLater.takeError();
    if (*InA != *InLater)
      return false;
  }
  for (unsigned Node : Arrays) {
    Expected<ArrayValue> InA = B->getArrayValue(A, Node);
    if (!InA)
      return InA.takeError();
    Expected<ArrayValue> InLater = B->getArrayValue(Later, Node);
    if (!InLater)
      return InLater.takeError();
    if (*InA != *InLater)
      return false;
  }
  return true;
}

Expected<unsigned> InductiveStep::separateEqualFrames() {
  unsigned NumFrames = B->getNumFrames();
  // Only a hash of each frame's words is kept: frames with equal states have
  // equal hashes, so they are neighbours once sorted, and only those are
  // read again and compared, arrays included.
  std::vector<std::pair<uint64_t, unsigned>> Hashes;
  Hashes.reserve(NumFrames);
  for (unsigned Frame = 0; Frame != NumFrames; ++Frame) {
    Expected<uint64_t> Hash = hashFrame(Frame);
    if (!Hash)
      return Hash.takeError();
    Hashes.push_back({*Hash, Frame});
  }
  llvm::sort(Hashes);
  unsigned Added = 0;
  for (unsigned I = 0; I != NumFrames; ++I) {
    for (unsigned J = I + 1;
         J != NumFrames && Hashes[J].first == Hashes[I].first; ++J) {
      unsigned A = Hashes[I].second, Later = Hashes[J].second;
      Expected<bool> Equal = framesEqual(A, Later);
      if (!Equal)
        return Equal.takeError();
      if (!*Equal)
        continue;
      if (Error Err = addDiffer(A, Later))
        return Err;
      ++Added;
    }
  }
  return Added;
}

Expected<SolveResult> InductiveStep::check(unsigned K, bool Last) {
  while (B->getNumFrames() <= K)
    if (Error Err = addFrame())
      return Err;
  Expected<Lit> Bad = B->getAnyBad(K);
  if (!Bad)
    return Bad.takeError();
  bool Read = Last || K >= NextRead;
  bool FoundEqual = false;
  for (NumCalls = 1;; ++NumCalls) {
    Expected<SolveResult> R = B->solve({*Bad});
    if (!R || *R != SolveResult::Sat || Settings.Paths == SimplePaths::Eager ||
        !Read)
      return R;
    Expected<unsigned> Added = separateEqualFrames();
    if (!Added)
      return Added.takeError();
    if (*Added) {
      FoundEqual = true;
      continue;
    }
    // A depth whose runs were simple paths from the first lets the next
    // few take theirs unread.
    unsigned Spread = Settings.PathCheckSpread;
    NextRead = K + (FoundEqual || !Spread ? 1 : std::max(1u, K / Spread));
    return SolveResult::Sat;
  }
}

/// A proof by k-induction at K.
class KInductionProof final : public Proof {
public:
  KInductionProof(const Model &M, unsigned K) : M(M), K(K) {}

  Algorithm getAlgorithm() const override { return Algorithm::KInduction; }
  void print(raw_ostream &OS) const override { OS << "k-induction, k=" << K; }
  std::string describe() const override { return "a proof by k-induction"; }
  std::string getSummary() const override {
    return "k-induction at k=" + std::to_string(K);
  }
  bool isDecidedByBackends() const override { return true; }
  Expected<std::string>
  confirm(const BackendsFor &MakeBackends) const override {
    return confirmProof(M, MakeBackends(M), K);
  }

private:
  const Model &M;
  unsigned K;
};

/// A proof that no run from the initial states reaches step K, as
/// algorithm By found it.
class NoRunProof final : public Proof {
public:
  NoRunProof(const Model &M, unsigned K, Algorithm By) : M(M), K(K), By(By) {}

  Algorithm getAlgorithm() const override { return By; }
  void print(raw_ostream &OS) const override {
    OS << "no run reaches step " << K;
  }
  std::string describe() const override {
    return "a proof that no run reaches a step";
  }
  std::string getSummary() const override {
    return getAlgorithmValue(By).str() + ": no run reaches step " +
           std::to_string(K);
  }
  bool isDecidedByBackends() const override { return true; }
  Expected<std::string>
  confirm(const BackendsFor &MakeBackends) const override {
    return confirmNoRun(M, MakeBackends(M), K);
  }

private:
  const Model &M;
  unsigned K;
  Algorithm By;
};

class KInduction final : public Engine {
public:
  KInduction(const Model &M, BackendFactory MakeBackend,
             const EngineOptions &Opts, KInductionOptions Settings)
      : M(M), MakeBackend(std::move(MakeBackend)), Opts(Opts),
        Settings(Settings),
        Base(createBmc(M, this->MakeBackend, ownBase(Opts))) {}

  Expected<CheckResult> check(unsigned Bound) override;

private:
  const Model &M;
  BackendFactory MakeBackend;
  EngineOptions Opts;
  KInductionOptions Settings;
  std::unique_ptr<Engine> Base;
  std::unique_ptr<InductiveStep> Step;
  /// The first depth that the base case and the step have not yet checked.
  unsigned NextDepth = 0;
  /// The first depth that the base case here has not refuted.
  unsigned OwnRefuted = 0;

  static EngineOptions ownBase(const EngineOptions &Opts) {
    EngineOptions Own = Opts.reportingAs("k-induction base");
    Own.BaseCase = nullptr;
    return Own;
  }
  /// Whether the bounded model checking beside this engine has refuted
  /// steps 0 to \p K. While it runs and has got as far as the base case
  /// here, it is waited for rather than done again.
  bool refutedBeside(unsigned K);
};

bool KInduction::refutedBeside(unsigned K) {
  BaseCaseProgress *Beside = Opts.BaseCase.get();
  if (!Beside)
    return false;
  auto Refuted = [&] {
    return Beside->Refuted.load(std::memory_order_acquire);
  };
  while (Beside->Running && Refuted() <= K && Refuted() >= OwnRefuted &&
         !Opts.mustStop())
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  return Refuted() > K;
}

Expected<CheckResult> KInduction::check(unsigned Bound) {
  if (!Step) {
    Expected<std::unique_ptr<Backend>> Made = MakeBackend(Start::Free);
    if (!Made)
      return Made.takeError();
    Step = std::make_unique<InductiveStep>(M, std::move(*Made), Settings);
  }
  for (; NextDepth <= Bound; ++NextDepth) {
    unsigned K = NextDepth;
    // The base case first: the step at K proves nothing until no run of
    // steps 0 to K reaches a bad property.
    if (!refutedBeside(K)) {
      Expected<CheckResult> Covered = Base->check(K);
      if (!Covered || Covered->Answer != CheckResult::NoneUpToBound)
        return Covered;
      // No run reaches step K: no run reaches a bad property at all.
      if (Covered->NoRunAt) {
        Covered->Answer = CheckResult::Proved;
        Covered->Depth = *Covered->NoRunAt;
        Covered->ProvedBy =
            createNoRunProof(M, Covered->Depth, Algorithm::KInduction);
        return Covered;
      }
      OwnRefuted = K + 1;
    }
    auto Start = EngineOptions::Clock::now();
    Expected<SolveResult> Holds = Step->check(K, K == Bound);
    if (!Holds)
      return Holds.takeError();
    if (*Holds == SolveResult::Unknown && Opts.mustStop())
      return stoppedAt(Opts, K);
    if (Opts.OnStep)
      Opts.OnStep({"k-induction step", K, Step->getNumCalls(),
                   std::chrono::duration<double, std::milli>(
                       EngineOptions::Clock::now() - Start)
                       .count()});
    // A step the solver gives up on proves nothing at this K; the next K
    // extends it as if it had a run.
    if (*Holds != SolveResult::Unsat)
      continue;
    CheckResult Result;
    Result.Answer = CheckResult::Proved;
    Result.Depth = K;
    Result.ProvedBy = std::make_shared<KInductionProof>(M, K);
    return Result;
  }
  CheckResult Result;
  Result.Answer = CheckResult::NoneUpToBound;
  Result.Depth = Bound;
  return Result;
}

} // namespace

std::unique_ptr<Engine>
norvex::mc::createKInduction(const Model &M, BackendFactory MakeBackend,
                             const EngineOptions &Opts,
                             KInductionOptions Settings) {
  return std::make_unique<KInduction>(M, std::move(MakeBackend), Opts,
                                      Settings);
}

/// The base case of a proof at \p K, decided again: returns the empty
/// string when no run of steps 0 to \p K reaches a bad property.
static Expected<std::string>
confirmBaseCase(const Model &M, BackendFactory MakeBackend, unsigned K) {
  Expected<CheckResult> Covered = createBmc(M, MakeBackend)->check(K);
  if (!Covered)
    return Covered.takeError();
  switch (Covered->Answer) {
  case CheckResult::NoneUpToBound:
    return "";
  case CheckResult::Found:
    return "a run of steps 0 to " + std::to_string(Covered->Depth) +
           " reaches a bad property";
  case CheckResult::Proved:
  case CheckResult::Unknown:
    break;
  }
  return "the base case to step " + std::to_string(K) +
         " is undecided: " + Covered->Reason;
}

std::shared_ptr<const Proof>
norvex::mc::createNoRunProof(const Model &M, unsigned K, Algorithm By) {
  return std::make_shared<NoRunProof>(M, K, By);
}

Expected<std::string> norvex::mc::confirmNoRun(const Model &M,
                                               BackendFactory MakeBackend,
                                               unsigned K) {
  Expected<std::string> Base = confirmBaseCase(M, MakeBackend, K);
  if (!Base || !Base->empty())
    return Base;
  Expected<std::unique_ptr<Backend>> Made = MakeBackend(Start::Init);
  if (!Made)
    return Made.takeError();
  Backend &B = **Made;
  SmallVector<Lit, 8> Constraints;
  for (unsigned Frame = 0; Frame <= K; ++Frame) {
    if (Error Err = B.addFrame())
      return Err;
    Expected<Lit> C = B.getConstraints(Frame);
    if (!C)
      return C.takeError();
    Constraints.push_back(*C);
  }
  Expected<SolveResult> R = B.solve(Constraints);
  if (!R)
    return R.takeError();
  switch (*R) {
  case SolveResult::Unsat:
    return "";
  case SolveResult::Sat:
    return "a run reaches step " + std::to_string(K);
  case SolveResult::Unknown:
    return "whether a run reaches step " + std::to_string(K) +
           " is undecided: " + B.getReasonUnknown();
  }
  llvm_unreachable("all solve results are handled");
}

Expected<std::string> norvex::mc::confirmProof(const Model &M,
                                               BackendFactory MakeBackend,
                                               unsigned K) {
  Expected<std::string> Base = confirmBaseCase(M, MakeBackend, K);
  if (!Base || !Base->empty())
    return Base;
  Expected<std::unique_ptr<Backend>> Made = MakeBackend(Start::Free);
  if (!Made)
    return Made.takeError();
  KInductionOptions Eager;
  Eager.Paths = SimplePaths::Eager;
  InductiveStep Step(M, std::move(*Made), Eager);
  Expected<SolveResult> Holds = Step.check(K);
  if (!Holds)
    return Holds.takeError();
  switch (*Holds) {
  case SolveResult::Unsat:
    return "";
  case SolveResult::Sat:
    return "the inductive step at k=" + std::to_string(K) + " has a run";
  case SolveResult::Unknown:
    return "the inductive step at k=" + std::to_string(K) +
           " is undecided: " + Step.getReasonUnknown();
  }
  llvm_unreachable("all solve results are handled");
}
