//===- Btor2Encoder.h - BTOR2 models as Z3 bit-vector terms -----*- C++ -*-===//
///
/// \file
/// Unrolls a model into Z3 terms one step at a time. Each step keeps one term
/// per node, so a new step is built from the previous one and nothing before
/// it is translated again. The terms are bit-vectors throughout, 1-bit
/// results included; the operators follow the same definitions as the
/// concrete evaluator.
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_BTOR2_BTOR2ENCODER_H
#define NORVEX_BTOR2_BTOR2ENCODER_H

#include "Btor2Model.h"
#include "llvm/ADT/APInt.h"
#include <vector>
#include <z3++.h>

namespace norvex {
namespace btor2 {

/// The unrolling of one model in one Z3 context.
class Encoder {
public:
  /// Prepares the unrolling of \p M, which must outlive the encoder.
  Encoder(z3::context &Ctx, const Model &M);

  /// Builds the terms of the next step, numbered from 0, and returns the
  /// facts it adds: the constraints, and at step 0 the equations of the init
  /// values that read states. Inputs, and states that are free at this step,
  /// become fresh constants; other states are the terms of their init or
  /// next values.
  z3::expr addStep();

  /// Returns the number of steps built so far.
  unsigned getNumSteps() const { return Steps.size(); }

  /// Returns the term of node \p Node at step \p Step, null for nodes that
  /// are not values.
  const z3::expr &getTerm(unsigned Step, unsigned Node) const {
    return Steps[Step][Node];
  }

  /// Returns the Boolean "bad property \p Index holds at step \p Step".
  z3::expr getBad(unsigned Step, unsigned Index) const;

private:
  z3::context &Ctx;
  const Model &M;
  std::vector<std::vector<z3::expr>> Steps;
  /// Per node: whether its value depends on a state at the same step.
  std::vector<bool> ReadsState;

  /// Sets the terms of the value nodes other than states that read a state
  /// (\p OfStates) or read none.
  void encodeNodes(std::vector<z3::expr> &Terms, unsigned Step,
                   bool OfStates) const;
  /// Whether the init value of \p S reads no state, so that it can stand for
  /// the state at step 0.
  bool initIsTerm(const StateInfo &S) const;

  z3::expr operand(const std::vector<z3::expr> &Terms, Operand O) const;
  z3::expr isTrue(const std::vector<z3::expr> &Terms, Operand O) const;
  z3::expr constant(const llvm::APInt &Value) const;
  z3::expr fromBool(const z3::expr &B) const;
  z3::expr freshConstant(const Node &N, unsigned Step) const;
  z3::expr encode(const Node &N, const std::vector<z3::expr> &Terms) const;
  z3::expr encodeBinary(Op Kind, const z3::expr &A, const z3::expr &B) const;
};

} // namespace btor2
} // namespace norvex

#endif // NORVEX_BTOR2_BTOR2ENCODER_H
