//===- Algorithm.h - The model checking algorithms --------------*- C++ -*-===//
///
/// \file
/// The algorithms of Algorithms.def as an enumeration, their names, and the
/// members of the portfolio.
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_MC_ALGORITHM_H
#define NORVEX_MC_ALGORITHM_H

#include "llvm/ADT/StringRef.h"

namespace norvex {
namespace mc {

/// The algorithms, one for each entry of Algorithms.def.
enum class Algorithm {
#define NORVEX_ALGORITHM(Name, Value, Description) Name,
#include "norvex/mc/Algorithms.def"
};

/// Returns the value that names \p A on the command line ("k-induction").
llvm::StringRef getAlgorithmValue(Algorithm A);

/// The algorithms of a portfolio, in the order they take a thread.
constexpr Algorithm PortfolioMembers[] = {Algorithm::KInduction, Algorithm::Ic3,
                                          Algorithm::Bmc};

} // namespace mc
} // namespace norvex

#endif // NORVEX_MC_ALGORITHM_H
