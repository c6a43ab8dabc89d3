//===- Run.h - The values of a run of a model -------------------*- C++ -*-===//
///
/// \file
/// A run: the values of every input and state at each step, as an engine
/// reports them and the replay checks them; and a counterexample, a run that
/// ends where a bad property holds.
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_MC_RUN_H
#define NORVEX_MC_RUN_H

#include "norvex/btor2/ArrayValue.h"
#include "norvex/btor2/Model.h"
#include "llvm/ADT/APInt.h"
#include <map>
#include <vector>

namespace norvex {
namespace mc {

/// The values of every input and state at every step of a run, indexed by
/// step and then by the node's position among inputs or among states.
struct Run {
  std::vector<std::vector<llvm::APInt>> Inputs, States;
  /// The values of the array inputs and states, indexed the same way; the
  /// entries of bit-vector nodes are empty arrays, and the bit-vector
  /// entries of array nodes above are 1-bit zeros.
  std::vector<std::vector<btor2::ArrayValue>> InputArrays, StateArrays;
  /// For each array input and state (by its position in Model::Nodes), the
  /// indices that the run reads or writes in it, ascending; the replay
  /// fills it for the printers.
  std::map<unsigned, std::vector<llvm::APInt>> Cells;
  /// For each step, the value of each output of Model::Outputs; the replay
  /// fills it for the printers.
  std::vector<std::vector<llvm::APInt>> Outputs;

  /// Makes room for \p NumSteps steps.
  void resize(unsigned NumSteps) {
    Inputs.resize(NumSteps);
    States.resize(NumSteps);
    InputArrays.resize(NumSteps);
    StateArrays.resize(NumSteps);
  }
  unsigned getNumSteps() const { return Inputs.size(); }
  /// Returns the value of input or state \p N at \p Step.
  const llvm::APInt &of(const btor2::Node &N, unsigned Step) const {
    return N.Kind == btor2::Op::Input ? Inputs[Step][N.Position]
                                      : States[Step][N.Position];
  }
  /// Returns the value of array input or state \p N at \p Step.
  const btor2::ArrayValue &arrayOf(const btor2::Node &N, unsigned Step) const {
    return N.Kind == btor2::Op::Input ? InputArrays[Step][N.Position]
                                      : StateArrays[Step][N.Position];
  }
  /// Appends the value of the next input or state \p N (in the order of
  /// Model::Signals) at \p Step: \p Bits for a bit-vector, \p Array for an
  /// array.
  void append(const btor2::Node &N, unsigned Step, llvm::APInt Bits,
              btor2::ArrayValue Array = {}) {
    bool IsInput = N.Kind == btor2::Op::Input;
    (IsInput ? Inputs : States)[Step].push_back(std::move(Bits));
    (IsInput ? InputArrays : StateArrays)[Step].push_back(std::move(Array));
  }
};

/// A run of steps 0 to Step on which every init and constraint holds and bad
/// property Bad holds at the last step.
struct Counterexample {
  unsigned Step = 0;
  unsigned Bad = 0;
  Run Values;
};

} // namespace mc
} // namespace norvex

#endif // NORVEX_MC_RUN_H
