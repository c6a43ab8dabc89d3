//===- Z3Check.cpp - The check of a run on the unfolded model -------------===//
///
/// \file
/// The second opinion: the unrolling built again without folding, so that
/// Z3 rather than the concrete evaluator computes every operator, evaluated
/// on a replayed run's inputs and free states.
///
//===----------------------------------------------------------------------===//

#include "Z3ArrayValue.h"
#include "Z3Backend.h"
#include "Z3Encoder.h"
#include "norvex/mc/Replay.h"
#include "norvex/mc/Z3.h"
#include <string>
#include <vector>
#include <z3++.h>

using namespace llvm;
using namespace norvex::btor2;
using namespace norvex::mc;

namespace {

/// The body of checkWithZ3, which may throw z3::exception.
std::string checkUnfolded(const Model &M, const Run &Replayed, unsigned Bad) {
  // The unfolded terms chain the steps, so any sum or product over states
  // can nest as deep as the run.
  z3::set_param("rewriter.flat", false);
  z3::context Ctx;
  // Every signal of the run is checked, those outside the cone too.
  Encoder Unfolded(Ctx, M,
                   Encoder::Options{/*Fold=*/false, /*FreeStart=*/false,
                                    /*WholeModel=*/true});
  unsigned K = Replayed.getNumSteps() - 1;
  z3::model Values(Ctx);
  std::vector<z3::expr> Facts;
  for (unsigned Step = 0; Step <= K; ++Step) {
    z3::expr Links = Unfolded.addStep();
    Facts.push_back(Links && Unfolded.getConstraints(Step));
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
                                   : Unfolded.constant(Replayed.of(N, Step));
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
        return describeMismatch(N, Step, Replayed.of(N, Step), Value,
                                "by Z3 on the unfolded model");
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

Expected<std::string>
norvex::mc::checkWithZ3(const Model &M, const Run &Replayed, unsigned Bad) {
  try {
    return checkUnfolded(M, Replayed, Bad);
  } catch (const z3::exception &Ex) {
    return z3Error(Ex);
  }
}
