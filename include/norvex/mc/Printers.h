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
#include <string>

namespace norvex {
namespace mc {

/// Returns \p Text with what a terminal would act on written as escapes:
/// the control characters U+0000 to U+001F and U+007F to U+009F, and each
/// byte that is not part of well-formed UTF-8, become \xHH per byte (two
/// lowercase hexadecimal digits); a backslash becomes \\. Other text,
/// UTF-8 included, is unchanged. Names and messages go through it once,
/// where they are printed.
std::string escapeText(llvm::StringRef Text);

/// Returns the name of cell \p Index of array input or state \p N, as the
/// trace prints it (before escaping): the array's name, then the index in
/// lowercase hex, `mem[0x3]`.
std::string cellName(const btor2::Node &N, const llvm::APInt &Index);

/// Prints \p Run of \p M, a replayed run, as a text trace named \p Name:
/// at each step the bit-vector inputs and states but the clocks, in file
/// order, then the outputs of Model::Outputs, then the cells of the arrays
/// that the run reads or writes. The signal names are escaped by
/// escapeText, \p Name is printed as given. Returns false when the trace
/// could not be printed whole.
bool printTrace(llvm::raw_ostream &OS, llvm::StringRef Name,
                const btor2::Model &M, const Run &Run);

/// Writes the BTOR2 witness of \p Run, which reaches bad property \p Bad:
/// the free states at step 0 (and at later steps, those without a next
/// value) and the inputs of each step. A symbol is written after a value
/// only when it is printable ASCII without spaces, so that every reader of
/// the witness takes it as one token.
void writeWitness(llvm::raw_ostream &OS, const btor2::Model &M, const Run &Run,
                  unsigned Bad);

} // namespace mc
} // namespace norvex

#endif // NORVEX_MC_PRINTERS_H
