//===- Z3Encoder.h - BTOR2 models as Z3 bit-vector terms --------*- C++ -*-===//
///
/// \file
/// Unrolls a model into Z3 terms one step at a time. Each step keeps one term
/// per node, so a new step is built from the previous one and nothing before
/// it is translated again, and beside it the node's value when that is the
/// same on every run: such values are computed by the concrete evaluator, so
/// no expression over constants reaches the solver. The terms are
/// bit-vectors throughout, 1-bit results included, and Z3 arrays of
/// bit-vectors for arrays, whose values are never known; the operators
/// follow the same definitions as the concrete evaluator.
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_MC_Z3ENCODER_H
#define NORVEX_MC_Z3ENCODER_H

#include "Core/FrameBuilder.h"
#include "norvex/btor2/Model.h"
#include "llvm/ADT/APInt.h"
#include <optional>
#include <vector>
#include <z3++.h>

namespace norvex {
namespace mc {

using btor2::Model;
using btor2::Node;
using btor2::Op;
using btor2::Operand;
using btor2::StateInfo;

/// The unrolling of one model in one Z3 context.
class Encoder {
public:
  /// How the unrolling is built.
  struct Options {
    /// Whether nodes with known values become numerals computed by the
    /// concrete evaluator and ite/and/or with a known operand are simplified.
    /// Without it every operator is a Z3 term, and every state that has a
    /// next value (or at step 0 an init that reads no state) is that term
    /// itself rather than a constant of its own; inputs and free states are
    /// the same named constants either way.
    bool Fold;
    /// Whether every state is a fresh constant at step 0, init or not.
    bool FreeStart = false;
    /// Whether the nodes outside the cone of influence are encoded too.
    bool WholeModel = false;
  };

  /// Prepares the folded unrolling of \p M, which must outlive the encoder.
  Encoder(z3::context &Ctx, const Model &M);
  /// Prepares the unrolling of \p M as \p Opts says.
  Encoder(z3::context &Ctx, const Model &M, Options Opts);

  /// Builds the terms of the next step, numbered from 0, and returns the
  /// facts that link it: at step 0 the equations of the init values that
  /// read states, and after it the equations of the states with their next
  /// values. Inputs, and states that are free at this step, become fresh
  /// constants, and so do states whose next value is not known; states with
  /// an init that reads no state are the terms of their init values (unless
  /// the start is free, where every state at step 0 is a fresh constant and
  /// no init applies). A node whose operands all have known values at this step
  /// gets its value from the concrete evaluator and a numeral as its term,
  /// and an ite with a known condition, or an and/or with a known operand
  /// that decides it or leaves the other, is simplified the same way.
  /// Without folding, no value is known, and the states with a next value
  /// are the terms of their next values with no equations.
  z3::expr addStep();

  /// Returns the number of steps built so far.
  unsigned getNumSteps() const { return Steps.size(); }

  /// Returns the term of node \p Node at step \p Step, null for nodes that
  /// are not values.
  const z3::expr &getTerm(unsigned Step, unsigned Node) const {
    return Steps[Step][Node].Term;
  }

  /// Returns the value of node \p Node at step \p Step when it is the same
  /// on every run, none when it depends on inputs or free states.
  const std::optional<llvm::APInt> &getKnown(unsigned Step,
                                             unsigned Node) const {
    return Steps[Step][Node].Known;
  }

  /// Returns the Boolean "bad property \p Index holds at step \p Step".
  z3::expr getBad(unsigned Step, unsigned Index) const;
  /// Returns the Boolean "every constraint holds at step \p Step".
  z3::expr getConstraints(unsigned Step) const;

  /// Returns the numeral of \p Value.
  z3::expr constant(const llvm::APInt &Value) const;

private:
  /// What a node is at one step: its term, and its value when known.
  struct Slot {
    z3::expr Term;
    std::optional<llvm::APInt> Known;
  };
  using StepSlots = std::vector<Slot>;

  z3::context &Ctx;
  const Model &M;
  Options Opts;
  std::vector<StepSlots> Steps;

  struct StepBuilder;
  /// Sets the slot of value node \p Index, not a state, at step \p Step.
  void encodeNode(StepSlots &Slots, unsigned Step, unsigned Index) const;
  /// Sets the slot of state \p S at step \p Step from \p Source, adding to
  /// \p Facts the equation of a state with its next value.
  void encodeState(StepSlots &Slots, unsigned Step, const StateInfo &S,
                   StateSource Source, z3::expr_vector &Facts) const;
  /// The value of the init of \p S, which has one; for an array state with
  /// a bit-vector init, the array that holds it in every cell.
  Slot initSlot(const StepSlots &Slots, const StateInfo &S) const;

  Slot known(const llvm::APInt &Value) const;
  std::optional<llvm::APInt> knownOperand(const StepSlots &Slots,
                                          Operand O) const;
  Slot operandSlot(const StepSlots &Slots, Operand O) const;
  z3::expr operand(const StepSlots &Slots, Operand O) const;
  z3::expr isTrue(const StepSlots &Slots, Operand O) const;
  z3::expr fromBool(const z3::expr &B) const;
  z3::expr freshConstant(const Node &N, unsigned Step) const;
  Slot fold(const Node &N, const StepSlots &Slots) const;
  std::optional<Slot> simplify(const Node &N, const StepSlots &Slots) const;
  z3::expr encode(const Node &N, const StepSlots &Slots) const;
  z3::expr encodeBinary(Op Kind, const z3::expr &A, const z3::expr &B) const;
  z3::expr parity(const z3::expr &A) const;
};

} // namespace mc
} // namespace norvex

#endif // NORVEX_MC_Z3ENCODER_H
