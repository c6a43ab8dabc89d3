//===- BitModel.h - A model's transition system at bit level ----*- C++ -*-===//
///
/// \file
/// One step of a BTOR2 model bit-blasted into an and-inverter graph: a latch
/// per bit of every state with a next value, whose next-state function reads
/// latches and inputs; an input per bit of every input and of every state
/// without a next value (free at every step). A bit whose init is a constant
/// is the latch's reset value. Every other init (one that reads inputs or
/// states, or that of a state without a next value) is an equation at step
/// 0: a "first step" latch, set at reset and clear afterwards, guards it in
/// the constraint, and the latch itself starts free. The constraint is the
/// conjunction of every BTOR2 constraint and these equations; each bad
/// property is one edge. Words are made in a WordGraph first, so what folds
/// at word level costs no gates. A small array is a word per element (see
/// SmallArrays.h); a larger one is refused. Only the cone of influence is
/// made: the inputs and states outside it have no graph inputs or latches.
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_MC_BITMODEL_H
#define NORVEX_MC_BITMODEL_H

#include "Aig.h"
#include "norvex/btor2/Model.h"
#include "llvm/ADT/SmallVector.h"
#include "llvm/Support/Error.h"
#include <vector>

namespace norvex {
namespace mc {

/// A latch's value at step 0.
enum class Reset { Zero, One, Free };

struct BitModel {
  /// A state bit that has a next value, or the first-step latch.
  struct Latch {
    /// The graph input that holds the latch's current value.
    AigLit Current;
    AigLit Next;
    mc::Reset Reset;
    /// The state's position in Model::States and the bit, least
    /// significant first; NoState for the first-step latch.
    unsigned State, Bit;
    /// For an array state: the element whose bit it is.
    unsigned Element = 0;
  };
  static constexpr unsigned NoState = ~0u;

  Aig G;
  /// The graph inputs that are not latches, in the order they were made.
  std::vector<AigLit> Inputs;
  std::vector<Latch> Latches;
  /// The first-step latch's position in Latches, or -1 when no init needs
  /// it.
  int FirstStep = -1;
  AigLit Constraint = Aig::True;
  /// One per bad property, in file order.
  std::vector<AigLit> Bads;
};

/// A cube over the latches of a BitModel: each literal is twice the latch's
/// index, plus one when the latch is false in it, ascending.
using Cube = llvm::SmallVector<unsigned, 8>;

/// Bit-blasts one step of \p M. Fails with a message for a model with an
/// array too large to split into words.
llvm::Expected<BitModel> buildBitModel(const btor2::Model &M);

} // namespace mc
} // namespace norvex

#endif // NORVEX_MC_BITMODEL_H
