//===- Certificate.h - Inductive invariants as BTOR2 models -----*- C++ -*-===//
///
/// \file
/// The certificate of an invariant that IC3 found: a BTOR2 model that
/// bounded model checking decides at step 0 (see Ic3Proof). It is checked
/// by checkCertificate in norvex/mc/Ic3.h.
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_MC_IC3_CERTIFICATE_H
#define NORVEX_MC_IC3_CERTIFICATE_H

#include "Sat/BitModel.h"
#include "norvex/btor2/Model.h"
#include "llvm/ADT/ArrayRef.h"
#include <string>

namespace norvex {
namespace mc {

/// Writes the certificate of an inductive invariant of \p BM, the bit-level
/// system of \p M: the conjunction of the clauses that block each cube of
/// \p Invariant (see Ic3Proof).
std::string writeCertificate(const btor2::Model &M, const BitModel &BM,
                             llvm::ArrayRef<Cube> Invariant);

} // namespace mc
} // namespace norvex

#endif // NORVEX_MC_IC3_CERTIFICATE_H
