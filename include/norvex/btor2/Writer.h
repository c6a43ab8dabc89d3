//===- Writer.h - Writing BTOR2 models line by line -------------*- C++ -*-===//
///
/// \file
/// Writes a BTOR2 model a line at a time: numbers the lines, declares each
/// sort once, and writes a model's operator lines again over operands of
/// the caller's choosing. The certificates of proofs and the models without
/// arrays that stand for models with small ones are written with it.
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_BTOR2_WRITER_H
#define NORVEX_BTOR2_WRITER_H

#include "norvex/btor2/Model.h"
#include "llvm/ADT/APInt.h"
#include "llvm/ADT/ArrayRef.h"
#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/STLFunctionalExtras.h"
#include "llvm/ADT/StringRef.h"
#include "llvm/Support/raw_ostream.h"
#include <utility>
#include <vector>

namespace norvex {
namespace btor2 {

/// A BTOR2 model written to a stream. Node ids are ints, negative for the
/// negation of a bit-vector.
class ModelWriter {
public:
  explicit ModelWriter(llvm::raw_ostream &OS) : OS(OS) {}

  /// Starts a line of a new node: writes its id and a space; returns the id.
  unsigned line() {
    OS << NextId << ' ';
    return NextId++;
  }
  llvm::raw_ostream &out() { return OS; }
  /// The sort of bit-vectors of \p Width bits, declared once.
  unsigned bitvecSort(unsigned Width);
  /// The sort of arrays from \p IndexWidth to \p ElementWidth bits.
  unsigned arraySort(unsigned IndexWidth, unsigned ElementWidth);
  /// The sort of the value of \p N.
  unsigned sortOf(const Node &N) {
    return N.isArray() ? arraySort(N.IndexWidth, N.Width) : bitvecSort(N.Width);
  }
  /// A constant, written in binary.
  int constant(const llvm::APInt &Value);
  int constant(unsigned Width, uint64_t Value) {
    return constant(llvm::APInt(Width, Value));
  }
  /// A node of operator \p Kind with a result of \p Width bits on \p Args.
  int apply(llvm::StringRef Kind, unsigned Width, llvm::ArrayRef<int> Args);
  /// The conjunction (\p And) or disjunction of 1-bit \p Args; true or
  /// false when there are none.
  int fold(bool And, llvm::ArrayRef<int> Args);
  /// Writes value node \p N of \p M again, a constant or an operator (not
  /// an input or a state), its operands' ids given by \p IdOf.
  int copy(const Model &M, const Node &N,
           llvm::function_ref<int(Operand)> IdOf);
  /// Writes every value node of \p M again, in order: each input and state
  /// as a line of its kind and sort (no init, no next), each other one a
  /// copy; returns the id of each node, 0 where it is not a value.
  std::vector<int> copyValues(const Model &M);

private:
  llvm::raw_ostream &OS;
  unsigned NextId = 1;
  llvm::DenseMap<std::pair<unsigned, unsigned>, unsigned> Sorts;
};

} // namespace btor2
} // namespace norvex

#endif // NORVEX_BTOR2_WRITER_H
