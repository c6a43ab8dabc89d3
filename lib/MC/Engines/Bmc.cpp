//===- Bmc.cpp - Bounded model checking over a backend --------------------===//
///
/// \file
/// The search of shortest counterexamples: one unrolling from the initial
/// states, one frame added per step. The constraints of every frame are
/// asserted for good; "some bad property holds at the last frame" is only
/// assumed, and asserted false once it is refuted, which helps the solver
/// at the later steps. Constraints that the backend folds to false end the
/// search at once: no run reaches that step, nor any later one. A step
/// whose query the backend folds to false (a counter that cannot yet have
/// reached its bad value, say) asks the solver nothing and adds no clause.
///
//===----------------------------------------------------------------------===//

#include "norvex/btor2/Eval.h"
#include "norvex/mc/Backend.h"
#include "norvex/mc/Engine.h"
#include <chrono>
#include <optional>

using namespace llvm;
using namespace norvex::btor2;
using namespace norvex::mc;

Backend::~Backend() = default;

Expected<Lit> Backend::getAnyBadToSolve(unsigned Frame) {
  return getAnyBad(Frame);
}

Expected<ArrayValue> Backend::getArrayValue(unsigned, unsigned) {
  return createStringError(std::errc::not_supported,
                           "the %s backend has no arrays",
                           getName().str().c_str());
}

namespace {

/// Sets the inputs and states of \p R outside the cone of influence at every
/// step: inputs and free states 0, the other states their init value (which
/// reads no state) at step 0 and their next value after it.
void fillOutsideCone(const Model &M, Run &R) {
  bool HasArrays = M.hasArrays();
  std::vector<APInt> Values(M.Nodes.size()), Previous(M.Nodes.size());
  std::vector<ArrayValue> Arrays(HasArrays ? M.Nodes.size() : 0),
      PreviousArrays(Arrays.size());
  auto Set = [&](const Node &N, unsigned Step, APInt Bits, ArrayValue Array) {
    bool IsInput = N.Kind == Op::Input;
    if (N.isArray())
      (IsInput ? R.InputArrays : R.StateArrays)[Step][N.Position] = Array;
    else
      (IsInput ? R.Inputs : R.States)[Step][N.Position] = Bits;
  };
  auto Zero = [](const Node &N) {
    return N.isArray() ? ArrayValue(N.IndexWidth, APInt(N.Width, 0))
                       : ArrayValue();
  };
  for (unsigned Step = 0, E = R.getNumSteps(); Step != E; ++Step) {
    for (unsigned Index : M.Signals) {
      const Node &N = M.Nodes[Index];
      if (!M.InCone[Index] && N.Kind == Op::State && Step &&
          M.States[N.Position].Next) {
        Operand Next = *M.States[N.Position].Next;
        if (N.isArray())
          Set(N, Step, APInt(1, 0), PreviousArrays[Next.Node]);
        else
          Set(N, Step, operandValue(Next, Previous), ArrayValue());
      } else if (!M.InCone[Index]) {
        Set(N, Step, APInt(N.isArray() ? 1 : N.Width, 0), Zero(N));
      }
      if (N.isArray())
        Arrays[Index] = R.arrayOf(N, Step);
      else
        Values[Index] = R.of(N, Step);
    }
    evaluateStep(M, Values, Arrays);
    if (Step == 0) {
      // An init outside the cone reads no state: the values just computed
      // give it.
      bool Changed = false;
      for (const StateInfo &S : M.States) {
        if (M.InCone[S.Node] || !S.Init)
          continue;
        const Node &N = M.Nodes[S.Node];
        const Node &Init = M.Nodes[S.Init->Node];
        if (!N.isArray())
          Values[S.Node] = operandValue(*S.Init, Values);
        else if (Init.isArray())
          Arrays[S.Node] = Arrays[S.Init->Node];
        else
          Arrays[S.Node] =
              ArrayValue(N.IndexWidth, operandValue(*S.Init, Values));
        Set(N, 0, N.isArray() ? APInt(1, 0) : Values[S.Node],
            N.isArray() ? Arrays[S.Node] : ArrayValue());
        Changed = true;
      }
      if (Changed)
        evaluateStep(M, Values, Arrays);
    }
    std::swap(Values, Previous);
    std::swap(Arrays, PreviousArrays);
  }
}

} // namespace

Expected<Run> norvex::mc::readRun(const Model &M, Backend &B, unsigned Last) {
  Run R;
  R.resize(Last + 1);
  bool Outside = false;
  for (unsigned Frame = 0; Frame <= Last; ++Frame)
    for (unsigned Index : M.Signals) {
      const Node &N = M.Nodes[Index];
      if (!M.InCone[Index]) {
        // A placeholder, set once the run is read.
        Outside = true;
        R.append(N, Frame, APInt(1, 0));
        continue;
      }
      if (N.isArray()) {
        Expected<ArrayValue> Array = B.getArrayValue(Frame, Index);
        if (!Array)
          return Array.takeError();
        R.append(N, Frame, APInt(1, 0), std::move(*Array));
        continue;
      }
      Expected<APInt> Value = B.getValue(Frame, Index);
      if (!Value)
        return Value.takeError();
      R.append(N, Frame, std::move(*Value));
    }
  if (Outside)
    fillOutsideCone(M, R);
  return R;
}

namespace {

/// Says in a BaseCaseProgress, if any, how far the search has got while it
/// runs.
class Publisher {
public:
  explicit Publisher(BaseCaseProgress *To) : To(To) {
    if (To)
      To->Running = true;
  }
  ~Publisher() {
    if (To)
      To->Running = false;
  }
  /// No run reaches a bad property at \p Step or before.
  void refuted(unsigned Step) {
    if (To)
      To->Refuted.store(Step + 1, std::memory_order_release);
  }

private:
  BaseCaseProgress *To;
};

class Bmc final : public Engine {
public:
  Bmc(const Model &M, BackendFactory MakeBackend, const EngineOptions &Opts)
      : M(M), MakeBackend(std::move(MakeBackend)), Opts(Opts) {}

  Expected<CheckResult> check(unsigned Bound) override;

private:
  const Model &M;
  BackendFactory MakeBackend;
  EngineOptions Opts;
  std::unique_ptr<Backend> B;
  /// The step whose constraints were found false, once they were.
  std::optional<unsigned> NoRunAt;

  /// Which bad property holds at \p Frame in the run found.
  Expected<unsigned> findBad(unsigned Frame);
};

Expected<unsigned> Bmc::findBad(unsigned Frame) {
  for (unsigned I = 0; I + 1 < M.Bads.size(); ++I) {
    Expected<Lit> Bad = B->getBad(Frame, I);
    if (!Bad)
      return Bad.takeError();
    Expected<bool> Holds = B->getValue(*Bad);
    if (!Holds)
      return Holds.takeError();
    if (*Holds)
      return I;
  }
  return M.Bads.size() - 1;
}

Expected<CheckResult> Bmc::check(unsigned Bound) {
  if (!B) {
    Expected<std::unique_ptr<Backend>> Made = MakeBackend(Start::Init);
    if (!Made)
      return Made.takeError();
    B = std::move(*Made);
  }
  CheckResult Result;
  Publisher Published(Opts.BaseCase.get());
  for (unsigned K = B->getNumFrames(); K <= Bound && !NoRunAt; ++K) {
    if (Opts.mustStop())
      return stoppedAt(Opts, K);
    auto Start = EngineOptions::Clock::now();
    if (Error Err = B->addFrame())
      return Err;
    Expected<Lit> Constraints = B->getConstraints(K);
    if (!Constraints)
      return Constraints.takeError();
    if (*Constraints == -B->getTrue()) {
      NoRunAt = K;
      break;
    }
    if (*Constraints != B->getTrue())
      if (Error Err = B->addClause({*Constraints}))
        return Err;
    Expected<Lit> Query = B->getAnyBadToSolve(K);
    if (!Query)
      return Query.takeError();
    bool Settled = *Query == -B->getTrue();
    Expected<SolveResult> R = Settled ? SolveResult::Unsat : B->solve({*Query});
    if (!R)
      return R.takeError();
    if (*R == SolveResult::Unknown) {
      if (Opts.mustStop())
        return stoppedAt(Opts, K);
      Result.Answer = CheckResult::Unknown;
      Result.Depth = K;
      Result.Reason = "the solver gave up at step " + std::to_string(K) + ": " +
                      B->getReasonUnknown();
      return Result;
    }
    if (Opts.OnStep)
      Opts.OnStep({"BMC", K, Settled ? 0u : 1u,
                   std::chrono::duration<double, std::milli>(
                       EngineOptions::Clock::now() - Start)
                       .count()});
    if (*R == SolveResult::Sat) {
      Expected<unsigned> Bad = findBad(K);
      if (!Bad)
        return Bad.takeError();
      Expected<Run> Values = readRun(M, *B, K);
      if (!Values)
        return Values.takeError();
      Result.Answer = CheckResult::Found;
      Result.Depth = K;
      Result.Cex = Counterexample{K, *Bad, std::move(*Values)};
      return Result;
    }
    if (Settled) {
      Published.refuted(K);
      continue;
    }
    Expected<Lit> AnyBad = B->getAnyBad(K);
    if (!AnyBad)
      return AnyBad.takeError();
    if (*AnyBad != -B->getTrue())
      if (Error Err = B->addClause({-*AnyBad}))
        return Err;
    Published.refuted(K);
  }
  Result.Answer = CheckResult::NoneUpToBound;
  Result.Depth = Bound;
  if (NoRunAt && *NoRunAt <= Bound)
    Result.NoRunAt = NoRunAt;
  return Result;
}

} // namespace

std::unique_ptr<Engine> norvex::mc::createBmc(const Model &M,
                                              BackendFactory MakeBackend,
                                              const EngineOptions &Opts) {
  return std::make_unique<Bmc>(M, std::move(MakeBackend), Opts);
}
