//===- SmallArrays.h - Small arrays as one word per element -----*- C++ -*-===//
///
/// \file
/// A model whose arrays are small enough stands for a model without arrays:
/// every array input or state becomes one input or state per element, a
/// read a choice among the elements, a write a choice per element, and an
/// equality of arrays the conjunction of their elements' equalities. The
/// bit-level system of IC3 and AIGER is built on it.
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_MC_SAT_SMALLARRAYS_H
#define NORVEX_MC_SAT_SMALLARRAYS_H

#include "norvex/btor2/Model.h"
#include "llvm/Support/Error.h"
#include <vector>

namespace norvex {
namespace mc {

/// The most bits that the arrays of a model's cone of influence (its array
/// inputs and states) may have in all to be split into words.
constexpr unsigned MaxSmallArrayBits = 4096;

struct ScalarModel {
  static constexpr unsigned NoElement = ~0u;
  btor2::Model M;
  /// Per state of the split model: the position of the state of the original
  /// model it stands for, and the element of that array, or NoElement.
  struct Origin {
    unsigned State, Element;
  };
  std::vector<Origin> States;
};

/// The model without arrays that \p M's cone of influence stands for: the
/// nodes outside it are left out. Fails when the cone's arrays have more
/// than MaxSmallArrayBits bits in all.
llvm::Expected<ScalarModel> splitSmallArrays(const btor2::Model &M);

} // namespace mc
} // namespace norvex

#endif // NORVEX_MC_SAT_SMALLARRAYS_H
