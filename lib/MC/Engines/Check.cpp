//===- Check.cpp - The engine a check's configuration asks for ------------===//
///
/// \file
/// Maps a CheckConfig onto engines: the algorithm --prove means, the
/// threads of a portfolio, the backends of each solver, and the race of two
/// circuits of products that bounded model checking on the bit-level solver
/// runs when a model multiplies two words.
///
//===----------------------------------------------------------------------===//

#include "norvex/mc/Check.h"
#include "norvex/mc/Ic3.h"
#include "norvex/mc/Portfolio.h"
#include "llvm/ADT/STLExtras.h"
#include "llvm/Support/ErrorHandling.h"
#include <algorithm>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

using namespace llvm;
using namespace norvex::btor2;
using namespace norvex::mc;

Algorithm norvex::mc::getAlgorithm(const CheckConfig &C) {
  if (C.Prove && C.Algo == Algorithm::Bmc)
    return getJobs(C) > 1 ? Algorithm::Portfolio : Algorithm::KInduction;
  return C.Algo;
}

unsigned norvex::mc::getJobs(const CheckConfig &C) {
  unsigned Members = std::size(PortfolioMembers);
  unsigned Jobs = C.Jobs ? C.Jobs : std::thread::hardware_concurrency();
  return std::clamp(Jobs, 1u, Members);
}

BackendFactory norvex::mc::makeBackends(const Model &M, SolverKind Kind,
                                        const CheckConfig &C,
                                        const EngineOptions &Opts,
                                        SatOptions Settings) {
  switch (Kind) {
  case SolverKind::Sat:
    return [&M, Opts, Settings](Start From) {
      return createSatBackend(M, From, Opts, Settings);
    };
  case SolverKind::Z3:
    return [&M, Opts, Make = C.MakeZ3Backend, Z3 = C.Z3](Start From) {
      return Make(M, From, Opts, Z3);
    };
  }
  llvm_unreachable("not a solver");
}

namespace {

/// Whether \p M multiplies two words neither of which is a constant.
bool hasProducts(const Model &M) {
  return any_of(M.Nodes, [&](const Node &N) {
    if (N.Kind != Op::Mul && N.Kind != Op::Umulo && N.Kind != Op::Smulo)
      return false;
    return none_of(
        N.Args, [&](Operand A) { return isConstantOp(M.Nodes[A.Node].Kind); });
  });
}

/// Creates the engine of algorithm \p A, not the portfolio, with \p Opts.
Expected<std::unique_ptr<Engine>> createMember(const Model &M, Algorithm A,
                                               const CheckConfig &C,
                                               const EngineOptions &Opts) {
  BackendFactory Backends = makeBackends(M, C.Solver, C, Opts, C.Sat);
  switch (A) {
  case Algorithm::Ic3:
    return createMemoryAbstraction(
        M, C.Memories.Ic3,
        [&C, Opts](const Model &On) -> Expected<std::unique_ptr<Engine>> {
          return createIc3(On, makeBackends(On, C.Solver, C, Opts, C.Sat), Opts,
                           C.Ic3);
        },
        Backends, Opts);
  case Algorithm::KInduction:
    return createMemoryAbstraction(
        M, C.Memories.KInduction,
        [&M, &C, Opts](const Model &On) -> Expected<std::unique_ptr<Engine>> {
          // The steps the search beside it refutes are the model's: they
          // are no base case of an abstraction of its memories, which may
          // have short runs to a bad state that the model has not.
          EngineOptions OnOpts = Opts;
          if (&On != &M)
            OnOpts.BaseCase = nullptr;
          return createKInduction(On,
                                  makeBackends(On, C.Solver, C, OnOpts, C.Sat),
                                  OnOpts, C.KInduction);
        },
        Backends, Opts);
  case Algorithm::Bmc:
    if (C.Solver == SolverKind::Z3)
      return C.MakeZ3Bmc(M, Opts, C.Z3, C.Sat);
    return createBmc(M, Backends, Opts);
  case Algorithm::Portfolio:
    break;
  }
  llvm_unreachable("the portfolio is made of the others");
}

/// Bounded model checking on the bit-level solver on two circuits of
/// products side by side: a search through a multiplier turns on how its
/// circuit leads the solver, and neither circuit is the faster on every
/// one. The plain circuits (SatCircuitOptions::PlainArithmetic), which answer
/// some such searches with a few conflicts, run first and alone for the
/// head start, so that a quick answer costs no thread; then the default
/// circuits join. The first answer wins. The plain engine gives up once
/// its graph passes RaceOptions::MaxNodes, so that a large design keeps the
/// memory of one search. Each step is reported once, by the engine that
/// completes it first.
Expected<std::unique_ptr<Engine>> createBmcRace(const Model &M,
                                                const CheckConfig &C) {
  struct Reported {
    std::mutex Lock;
    unsigned Next = 0;
  };
  auto Steps = std::make_shared<Reported>();
  auto Maker = [&M, &C, Steps](bool Plain) -> EngineMaker {
    return [&M, &C, Steps, Plain](const EngineOptions &Own) {
      EngineOptions Racer = Own;
      Racer.OnStep = [Steps, OnStep = Own.OnStep](const StepReport &R) {
        std::lock_guard<std::mutex> Guard(Steps->Lock);
        if (R.Step < Steps->Next)
          return;
        Steps->Next = R.Step + 1;
        if (OnStep)
          OnStep(R);
      };
      // Circuits that C.Sat asks to be plain are plain in both engines.
      SatOptions Settings = C.Sat;
      Settings.Circuits.PlainArithmetic |= Plain;
      if (Plain)
        Settings.MaxNodes = C.Race.MaxNodes;
      return createBmc(M, makeBackends(M, SolverKind::Sat, C, Racer, Settings),
                       Racer);
    };
  };
  EngineMaker Makers[] = {Maker(true), Maker(false)};
  PortfolioOptions How;
  How.HeadStart = C.Race.HeadStart;
  How.Race = true;
  return createPortfolio(Makers, getJobs(C), C.Limits, How);
}

} // namespace

Expected<std::unique_ptr<Engine>>
norvex::mc::createEngine(const Model &M, const CheckConfig &C) {
  Algorithm A = getAlgorithm(C);
  if (A == Algorithm::Bmc && C.Solver == SolverKind::Sat && getJobs(C) > 1 &&
      hasProducts(M))
    return createBmcRace(M, C);
  if (A != Algorithm::Portfolio)
    return createMember(M, A, C, C.Limits);
  // k-induction takes its base case from bounded model checking on the
  // bit-level solver while that runs beside it.
  std::shared_ptr<BaseCaseProgress> BaseCase;
  if (C.Solver == SolverKind::Sat && C.Portfolio.ShareBaseCase)
    BaseCase = std::make_shared<BaseCaseProgress>();
  std::vector<EngineMaker> Makers;
  for (Algorithm Member : PortfolioMembers)
    Makers.push_back([&M, &C, Member, BaseCase](const EngineOptions &Own) {
      EngineOptions Shared = Own;
      if (Member == Algorithm::Bmc || Member == Algorithm::KInduction)
        Shared.BaseCase = BaseCase;
      return createMember(M, Member, C, Shared);
    });
  return createPortfolio(Makers, getJobs(C), C.Limits, C.Portfolio);
}
