//===- Definitions.h - Fresh words that constraints fix ---------*- C++ -*-===//
///
/// \file
/// The bit-level backend probes each frame's words once before it makes
/// them: an input that the constraints fix (a reset that must be high at
/// step 0, say) is replaced by its value, so that what it decides folds
/// before anything reaches the solver. This finds such inputs.
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_MC_SAT_DEFINITIONS_H
#define NORVEX_MC_SAT_DEFINITIONS_H

#include "Words.h"
#include "llvm/ADT/ArrayRef.h"
#include "llvm/ADT/STLFunctionalExtras.h"
#include "llvm/ADT/SmallVector.h"

namespace norvex {
namespace mc {

/// A fresh word that constraints define: every assignment that meets them
/// gives \p Fresh the value of \p Value.
struct Definition {
  WordRef Fresh;
  WordRef Value;
};

/// Finds definitions in the conjunction of \p Constraints, each a one-bit
/// word of \p G: a conjunct x, ~x, or x = e (eq, iff, or a negated neq or xor;
/// for bits also x = ~e, from neq or xor) where x is a fresh word that \p
/// MayDefine accepts and e a word with neither x nor a defined word in its
/// cone, nor a fresh word that \p MayRead refuses. No value reads a word
/// defined by another, so that each may replace its fresh word at once. Cones
/// larger than \p MaxCone words are not searched.
llvm::SmallVector<Definition, 4>
findDefinitions(WordGraph &G, llvm::ArrayRef<WordRef> Constraints,
                llvm::function_ref<bool(unsigned Index)> MayDefine,
                llvm::function_ref<bool(unsigned Index)> MayRead,
                unsigned MaxCone = 4096);

} // namespace mc
} // namespace norvex

#endif // NORVEX_MC_SAT_DEFINITIONS_H
