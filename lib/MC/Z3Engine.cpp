//===- Z3Engine.cpp - Bounded model checking on Z3's SMT core -------------===//
///
/// \file
/// The Z3 engine unrolls the model step by step into one incremental solver
/// and asks at each step K whether some bad property can hold at K while
/// every constraint holds at steps 0 to K; the first such run is a shortest
/// counterexample. The second opinion builds the unrolling again without
/// folding and evaluates it on a run's inputs and free states.
///
//===----------------------------------------------------------------------===//

#include "Z3ArrayValue.h"
#include "Z3Encoder.h"
#include "norvex/mc/Replay.h"
#include "norvex/mc/Z3.h"
#include "llvm/ADT/SmallString.h"
#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <z3++.h>

using namespace llvm;
using namespace norvex::btor2;
using namespace norvex::mc;

namespace {

/// Returns Z3's value of \p Term under \p Z3Model, completing the model for
/// constants it left free.
APInt evalInModel(z3::model &Z3Model, const z3::expr &Term, unsigned Width) {
  z3::expr V = Z3Model.eval(Term, /*model_completion=*/true);
  if (!V.is_numeral())
    throw z3::exception("the model gives no value to a term");
  return APInt(Width, Z3_get_numeral_string(V.ctx(), V), 10);
}

std::string hex(const APInt &V) {
  SmallString<32> Digits;
  V.toString(Digits, 16, /*Signed=*/false, /*formatAsCLiteral=*/true);
  return std::string(Digits);
}

Error solverError(const z3::exception &E) {
  return createStringError(std::errc::io_error, "solver: %s", E.msg());
}

/// Z3's incremental SMT core as QF_AUFBV sets it up, which gives up on
/// constant arrays; models with arrays get Z3's default set-up.
z3::solver makeSolver(z3::context &Ctx, const Model &M) {
  if (M.hasArrays())
    return z3::solver(Ctx);
  return z3::solver(Ctx, "QF_AUFBV");
}

class Z3Engine final : public Engine {
public:
  Z3Engine(const Model &M, const EngineOptions &Opts)
      : M(M), Solver(makeSolver(Ctx, M)), E(Ctx, M) {
    // Z3's incremental SMT core as QF_AUFBV sets it up. Measured against
    // the finite-domain (bit-blasting SAT) solver and Z3's default set-up,
    // it takes a third of the time or less on deep unrollings and on sums
    // of free inputs that must reach a constant, and longer on small
    // counters.
    if (Opts.TimeoutSeconds) {
      z3::params Params(Ctx);
      Params.set("timeout",
                 unsigned(std::min<uint64_t>(
                     uint64_t(Opts.TimeoutSeconds) * 1000, UINT_MAX)));
      Solver.set(Params);
    }
  }

  Expected<CheckResult> check(unsigned Bound) override {
    try {
      return search(Bound);
    } catch (const z3::exception &Ex) {
      return solverError(Ex);
    }
  }

private:
  const Model &M;
  z3::context Ctx;
  z3::solver Solver;
  Encoder E;

  CheckResult search(unsigned Bound);
  Run readRun(z3::model &Z3Model, unsigned K) const;
};

CheckResult Z3Engine::search(unsigned Bound) {
  CheckResult Result;
  for (unsigned K = E.getNumSteps(); K <= Bound; ++K) {
    // Z3's rewriter first turns the 1-bit vectors of comparisons and
    // properties back into Booleans, which the SMT core decides on directly.
    Solver.add(E.addStep().simplify());
    z3::expr_vector Bads(Ctx);
    for (unsigned I = 0; I != M.Bads.size(); ++I)
      Bads.push_back(E.getBad(K, I));
    z3::expr Query = Ctx.bool_const(("bad@" + std::to_string(K)).c_str());
    Solver.add(z3::implies(Query, z3::mk_or(Bads)).simplify());
    z3::expr_vector Assumptions(Ctx);
    Assumptions.push_back(Query);
    z3::check_result R = Solver.check(Assumptions);
    if (R == z3::unknown) {
      Result.Answer = CheckResult::Unknown;
      Result.Depth = K;
      Result.Reason = "the solver gave up at step " + std::to_string(K) + ": " +
                      Solver.reason_unknown();
      return Result;
    }
    if (R == z3::sat) {
      z3::model Z3Model = Solver.get_model();
      unsigned Bad = 0;
      while (Bad + 1 < M.Bads.size() &&
             !holdsInModel(Z3Model, E.getBad(K, Bad), M.hasArrays()))
        ++Bad;
      Result.Answer = CheckResult::Found;
      Result.Depth = K;
      Result.Cex = Counterexample{K, Bad, readRun(Z3Model, K)};
      return Result;
    }
    // The step stays in the solver, unasserted, for a later check.
    Solver.add(!Query);
  }
  Result.Answer = CheckResult::NoneUpToBound;
  Result.Depth = Bound;
  return Result;
}

Run Z3Engine::readRun(z3::model &Z3Model, unsigned K) const {
  Run R;
  R.resize(K + 1);
  for (unsigned Step = 0; Step <= K; ++Step)
    for (unsigned Index : M.Signals) {
      const Node &N = M.Nodes[Index];
      const z3::expr &Term = E.getTerm(Step, Index);
      if (N.isArray())
        R.append(N, Step, APInt(1, 0),
                 arrayInModel(Z3Model, Term, N.IndexWidth, N.Width));
      else
        R.append(N, Step, evalInModel(Z3Model, Term, N.Width));
    }
  return R;
}

/// The body of checkWithZ3, which may throw z3::exception.
std::string checkUnfolded(const Model &M, const Run &Replayed, unsigned Bad) {
  z3::context Ctx;
  Encoder Unfolded(Ctx, M, Encoder::Options{/*Fold=*/false});
  unsigned K = Replayed.getNumSteps() - 1;
  z3::model Values(Ctx);
  std::vector<z3::expr> Facts;
  for (unsigned Step = 0; Step <= K; ++Step) {
    Facts.push_back(Unfolded.addStep());
    // Inputs and free states are constants of their own in the unfolded
    // unrolling: they take the run's values.
    for (unsigned Index : M.Signals) {
      const z3::expr &Term = Unfolded.getTerm(Step, Index);
      if (!Term.is_const() || Term.is_numeral())
        continue;
      z3::func_decl Decl = Term.decl();
      if (Values.has_interp(Decl))
        continue;
      const Node &N = M.Nodes[Index];
      z3::expr Value = N.isArray() ? arrayTerm(Ctx, Replayed.arrayOf(N, Step))
                                   : bitsTerm(Ctx, Replayed.of(N, Step));
      Values.add_const_interp(Decl, Value);
    }
  }
  for (unsigned Step = 0; Step <= K; ++Step) {
    for (unsigned Index : M.Signals) {
      const Node &N = M.Nodes[Index];
      if (N.isArray()) {
        z3::expr Same = Unfolded.getTerm(Step, Index) ==
                        arrayTerm(Ctx, Replayed.arrayOf(N, Step));
        if (!holdsInModel(Values, Same, true))
          return signalName(N) + " at step " + std::to_string(Step) +
                 " differs between simulation and Z3 on the unfolded model";
        continue;
      }
      APInt Value = evalInModel(Values, Unfolded.getTerm(Step, Index), N.Width);
      if (Value != Replayed.of(N, Step))
        return signalName(N) + " at step " + std::to_string(Step) + " is " +
               hex(Replayed.of(N, Step)) + " by simulation but " + hex(Value) +
               " by Z3 on the unfolded model";
    }
    if (!holdsInModel(Values, Facts[Step], M.hasArrays()))
      return "an init or constraint is false at step " + std::to_string(Step) +
             " by Z3 on the unfolded model";
  }
  if (!holdsInModel(Values, Unfolded.getBad(K, Bad), M.hasArrays()))
    return "bad property b" + std::to_string(Bad) + " is 0 at step " +
           std::to_string(K) + " by Z3 on the unfolded model";
  return "";
}

} // namespace

Expected<std::unique_ptr<Engine>>
norvex::mc::createZ3Engine(const Model &M, const EngineOptions &Opts) {
  try {
    return std::make_unique<Z3Engine>(M, Opts);
  } catch (const z3::exception &Ex) {
    return solverError(Ex);
  }
}

Expected<std::string>
norvex::mc::checkWithZ3(const Model &M, const Run &Replayed, unsigned Bad) {
  try {
    return checkUnfolded(M, Replayed, Bad);
  } catch (const z3::exception &Ex) {
    return solverError(Ex);
  }
}
