//===- Ic3.cpp - Proofs by IC3 on the bit-level system --------------------===//
///
/// \file
/// IC3 (property directed reachability) over BitModel: the loop over
/// frames and its answers. Frame K is added at first holding every state,
/// the clauses move up (a level left empty is a proof), and then every bad
/// state that Main finds in it, where the constraint holds, is lifted and
/// blocked, until there is none. Frames stop at the bound, their clauses
/// moved up once more for a proof. A query of Main that runs out of time
/// ends the search: no further query is made, and the engine gives up.
///
/// Step 0 is left to bounded model checking on the word-level backend
/// first: a counterexample there, or constraints that are false there on
/// every run, need no bit-level system. The proof is not trusted as IC3
/// finds it: the invariant is written as a certificate model (see Ic3Proof,
/// Certificate.cpp) that bounded model checking on the word-level backend
/// decides at step 0, an encoding of its own. A counterexample IC3 finds at
/// depth D is searched again by bounded model checking up to D, which gives
/// a shortest one and the values of every input and state.
///
//===----------------------------------------------------------------------===//

#include "Certificate.h"
#include "Ic3Engine.h"
#include "norvex/mc/Backend.h"
#include "llvm/Support/raw_ostream.h"
#include <algorithm>
#include <chrono>

using namespace llvm;
using namespace norvex::btor2;
using namespace norvex::mc;

void Ic3Engine::setUp() {
  AnyBad = BM.G.makeOrAll(BM.Bads);
  Main = std::make_unique<AigSolver>(BM.G, Opts);
  Lift = std::make_unique<AigSolver>(BM.G, Opts);
  Constraint = Main->encode(BM.Constraint);
  Bad = Main->encode(AnyBad);
  for (const BitModel::Latch &L : BM.Latches) {
    Current.push_back(Main->encode(L.Current));
    int P = Main->makeVar(), N = Main->encode(L.Next);
    addClauseTo(Main->getSolver(), {-P, N});
    addClauseTo(Main->getSolver(), {P, -N});
    Primed.push_back(P);
    LiftCurrent.push_back(Lift->encode(L.Current));
  }
  Lift->encode(BM.Constraint);
  Lift->encode(AnyBad);
  for (const BitModel::Latch &L : BM.Latches)
    Lift->encode(L.Next);
  // Level 0 is the reset cube.
  Act.push_back(Main->makeVar());
  for (unsigned I = 0, E = BM.Latches.size(); I != E; ++I) {
    Reset R = BM.Latches[I].Reset;
    if (R != Reset::Free)
      addClauseTo(Main->getSolver(),
                  {-Act[0], R == Reset::One ? Current[I] : -Current[I]});
  }
  Levels.emplace_back();
  Activity.assign(BM.Latches.size(), 0);
}

Expected<CheckResult> Ic3Engine::counterexample(unsigned Depth) {
  Expected<CheckResult> Result = createBmc(M, MakeBackend, Opts)->check(Depth);
  if (!Result || Result->Answer == CheckResult::Found ||
      Result->Answer == CheckResult::Unknown)
    return Result;
  return createStringError(std::errc::state_not_recoverable,
                           "IC3 found a counterexample of depth %u that "
                           "bounded model checking does not",
                           Depth);
}

Expected<CheckResult> Ic3Engine::proved(unsigned Level) {
  std::vector<Cube> Invariant;
  for (unsigned I = Level + 1, E = Levels.size(); I != E; ++I)
    Invariant.insert(Invariant.end(), Levels[I].begin(), Levels[I].end());
  std::string Certificate = writeCertificate(M, BM, Invariant);
  EngineOptions CheckOpts = Opts;
  Expected<std::string> Failure =
      checkCertificate(Certificate, [CheckOpts](const Model &C) {
        return BackendFactory([&C, CheckOpts](Start From) {
          return createSatBackend(C, From, CheckOpts);
        });
      });
  if (!Failure)
    return Failure.takeError();
  if (!Failure->empty())
    return createStringError(std::errc::state_not_recoverable,
                             "the invariant IC3 found fails its check: %s",
                             Failure->c_str());
  CheckResult Result;
  Result.Answer = CheckResult::Proved;
  Result.Depth = Level;
  Result.ProvedBy = std::make_shared<Ic3Proof>(unsigned(Invariant.size()),
                                               Level, std::move(Certificate));
  return Result;
}

Expected<CheckResult> Ic3Engine::check(unsigned Bound) {
  FrameBound = Bound;
  // Step 0 by bounded model checking first: a counterexample there, or
  // constraints that fold to false, needs no bit-level system.
  Expected<CheckResult> First =
      createBmc(M, MakeBackend, Opts.reportingAs("IC3"))->check(0);
  if (!First || First->Answer != CheckResult::NoneUpToBound)
    return First;
  if (First->NoRunAt) {
    First->Answer = CheckResult::Proved;
    First->ProvedBy = createNoRunProof(M, *First->NoRunAt, Algorithm::Ic3);
    return First;
  }
  Expected<BitModel> Built = buildBitModel(M);
  if (!Built) {
    CheckResult Result;
    Result.Reason = toString(Built.takeError());
    return Result;
  }
  BM = std::move(*Built);
  if (Opts.mustStop())
    return stoppedAt(Opts, 0);
  setUp();
  auto GaveUp = [this](unsigned Frame) {
    if (Opts.mustStop())
      return stoppedAt(Opts, Frame);
    CheckResult Result;
    Result.Reason =
        "the solver gave up at frame " + std::to_string(Frame) + ": time limit";
    return Result;
  };
  // Depth 0.
  SmallVector<int, 4> Assumptions{Act[0], Constraint, Bad};
  int R = Main->solve(Assumptions);
  if (hasGivenUp())
    return GaveUp(0);
  if (R == 10)
    return counterexample(0);
  auto NoneUpToBound = [Bound] {
    CheckResult Result;
    Result.Answer = CheckResult::NoneUpToBound;
    Result.Depth = Bound;
    return Result;
  };
  for (unsigned K = 1;; ++K) {
    auto Start = EngineOptions::Clock::now();
    unsigned Solves = Main->getNumSolves() + Lift->getNumSolves();
    // Frame K, at first every state.
    Act.push_back(Main->makeVar());
    Levels.emplace_back();
    unsigned Level = K > 1 ? propagate() : 0;
    // Frames stop at the bound: frame K - 1 holds no bad state, so no run
    // of K - 1 steps or fewer reaches one, and no counterexample is deeper
    // than the bound. The clauses up to the bound still move up once, for
    // a proof at a frame within it.
    if (hasGivenUp())
      return K > Bound ? NoneUpToBound() : GaveUp(K);
    if (Level)
      return proved(Level);
    if (K > Bound)
      return NoneUpToBound();
    for (;;) {
      Assumptions.clear();
      assumeFrame(K, Assumptions);
      Assumptions.push_back(Constraint);
      Assumptions.push_back(Bad);
      R = Main->solve(Assumptions);
      if (hasGivenUp())
        return GaveUp(K);
      if (R == 20)
        break;
      unsigned Depth = 0;
      bool Blocked = block(liftState(nullptr), Depth);
      if (hasGivenUp())
        return GaveUp(K);
      if (!Blocked)
        return counterexample(std::max(K, Depth));
    }
    if (Opts.OnStep)
      Opts.OnStep({"IC3", K,
                   Main->getNumSolves() + Lift->getNumSolves() - Solves,
                   std::chrono::duration<double, std::milli>(
                       EngineOptions::Clock::now() - Start)
                       .count()});
  }
}

void Ic3Proof::print(raw_ostream &OS) const {
  OS << "IC3, invariant of " << NumClauses
     << (NumClauses == 1 ? " clause, frame " : " clauses, frame ") << Frame;
}

Expected<std::string> Ic3Proof::confirm(const BackendsFor &MakeBackends) const {
  return checkCertificate(Certificate, MakeBackends);
}

std::unique_ptr<Engine> norvex::mc::createIc3(const Model &M,
                                              BackendFactory MakeBackend,
                                              const EngineOptions &Opts,
                                              const Ic3Options &Techniques) {
  return std::make_unique<Ic3Engine>(M, std::move(MakeBackend), Opts,
                                     Techniques);
}
