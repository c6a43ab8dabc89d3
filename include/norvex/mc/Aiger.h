//===- Aiger.h - The bit-level system as AIGER ------------------*- C++ -*-===//
///
/// \file
/// The bit-level system of a model written as AIGER 1.9, for ABC and the
/// other AIGER checkers.
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_MC_AIGER_H
#define NORVEX_MC_AIGER_H

#include "norvex/btor2/Model.h"
#include "llvm/Support/Error.h"
#include "llvm/Support/raw_ostream.h"

namespace norvex {
namespace mc {

/// Writes the bit-level system of \p M as AIGER 1.9, binary when
/// \p Binary, else ASCII: the latches with their resets (0, 1, or the latch
/// itself for one that starts free), the constraint as an invariant
/// constraint and a bad state per bad property. Arrays small enough are
/// split into words first; fails for a model with larger ones.
llvm::Error writeAiger(const btor2::Model &M, llvm::raw_ostream &OS,
                       bool Binary);

} // namespace mc
} // namespace norvex

#endif // NORVEX_MC_AIGER_H
