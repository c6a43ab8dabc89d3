//===- Abstraction.h - Memories as tracked cells ----------------*- C++ -*-===//
///
/// \file
/// The abstraction of a model's memories, a model without arrays, and the
/// certificate over the model's own arrays of an invariant found on it.
/// Array state A of E-bit elements and I-bit indices becomes cells, each an
/// I-bit state "A.cellN.index" that keeps its initial value, which is free,
/// and an E-bit state "A.cellN.value" that follows the element of A there:
/// its init is A's init there and its next value A's next value there. A
/// read at index R of a term over A is, through its writes and ites, the
/// value of the first cell whose index is R, or else a fresh input; a read
/// of an array input is a fresh input; an equality of arrays holds where a
/// fresh bit is set and both sides agree at every cell. Each bad property
/// holds only where every read in its cone at that step (of a term over A)
/// has the index of a cell set aside for that read, a different cell for
/// each read, so an array gets as many cells as a bad property reads it.
///
/// Every run of the model is a run of the abstraction, with each cell at
/// any address: the cells hold the elements there, and the fresh inputs
/// take the values the reads give. A run that reaches a bad property at
/// step K is one of the abstraction that reaches it with the cells set
/// aside for that property at the indices its reads have at step K.
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_MC_MEMORIES_ABSTRACTION_H
#define NORVEX_MC_MEMORIES_ABSTRACTION_H

#include "norvex/btor2/Model.h"
#include "llvm/ADT/StringRef.h"
#include "llvm/Support/Error.h"
#include <string>
#include <vector>

namespace norvex {
namespace mc {

struct MemoryAbstraction {
  btor2::Model M;
  /// What a state of M stands for in the model abstracted.
  struct Origin {
    enum KindType { State, CellIndex, CellValue } Kind;
    /// For State: the position of the state; otherwise the cell.
    unsigned Index;
  };
  std::vector<Origin> States;
  /// Per cell: the position of its array state in the model abstracted.
  std::vector<unsigned> CellArrays;
  /// Per bad property: each cell set aside for a read in its cone, and the
  /// read's node in the model abstracted.
  struct Guard {
    unsigned Cell, Read;
  };
  std::vector<std::vector<Guard>> Guards;
};

/// The abstraction of the memories of \p M's cone of influence, which must
/// have an array; nodes outside the cone are left out.
llvm::Expected<MemoryAbstraction> abstractMemories(const btor2::Model &M);

/// Writes the certificate, over \p M itself, of the invariant that
/// \p AbstractCertificate (an IC3 certificate of \p A.M, see Ic3Proof)
/// holds. Its inputs are \p M's, then "first" where the abstract one has
/// it, then one input "cellN" per cell: the invariant over \p M is the
/// abstract one at every address of the cells, and the certificate's bad
/// property holds at step 0 exactly where, for some values of the cells,
/// the invariant fails on an initial state, is not kept by a step with the
/// cells where they were, or holds where a bad property holds with the
/// cells set aside for that property at the indices of its reads (the
/// output "instance.B.N" is the index of cell N for bad property B); an
/// array's init is taken at its cells alone. Fails
/// when the abstract invariant reads a state without a next value.
llvm::Expected<std::string>
writeMemoryCertificate(const btor2::Model &M, const MemoryAbstraction &A,
                       llvm::StringRef AbstractCertificate);

} // namespace mc
} // namespace norvex

#endif // NORVEX_MC_MEMORIES_ABSTRACTION_H
