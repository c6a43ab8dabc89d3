//===- Printers.h - Counterexamples as text ---------------------*- C++ -*-===//
///
/// \file
/// The outputs of a replayed counterexample: the text trace, printed through
/// the runtime's BMCTrace, and the BTOR2 witness.
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_MC_PRINTERS_H
#define NORVEX_MC_PRINTERS_H

#include "norvex/btor2/Model.h"
#include "norvex/mc/Engine.h"
#include "llvm/ADT/StringRef.h"
#include "llvm/Support/raw_ostream.h"

namespace norvex {
namespace mc {

/// Prints \p Run of \p M as a text trace named \p Name. Returns false when
/// the trace could not be printed whole.
bool printTrace(llvm::raw_ostream &OS, llvm::StringRef Name,
                const btor2::Model &M, const Run &Run);

/// Writes the BTOR2 witness of \p Run, which reaches bad property \p Bad:
/// the free states at step 0 (and at later steps, those without a next
/// value) and the inputs of each step.
void writeWitness(llvm::raw_ostream &OS, const btor2::Model &M, const Run &Run,
                  unsigned Bad);

} // namespace mc
} // namespace norvex

#endif // NORVEX_MC_PRINTERS_H
