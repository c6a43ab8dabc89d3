//===- ArrayValue.h - Concrete values of BTOR2 arrays -----------*- C++ -*-===//
///
/// \file
/// A concrete array as the evaluator holds it: one value for every cell
/// (the default) and the cells that hold another value, so that an array
/// costs what was written to it, never one entry per index. Two arrays are
/// equal when they agree at every index, whatever cells were written to get
/// there. The evaluation of the array operators lives here too.
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_BTOR2_ARRAYVALUE_H
#define NORVEX_BTOR2_ARRAYVALUE_H

#include "norvex/btor2/Model.h"
#include "llvm/ADT/APInt.h"
#include "llvm/ADT/ArrayRef.h"
#include <map>

namespace norvex {
namespace btor2 {

/// A total map from IndexWidth-bit indices to bit-vectors of the default's
/// width. A default-constructed value is no array at all (index width 0):
/// the slot of a bit-vector node.
class ArrayValue {
public:
  /// Orders indices as unsigned numbers.
  struct IndexLess {
    bool operator()(const llvm::APInt &A, const llvm::APInt &B) const {
      return A.ult(B);
    }
  };
  using CellMap = std::map<llvm::APInt, llvm::APInt, IndexLess>;

  ArrayValue() = default;
  /// Creates the array with \p Default in every cell.
  ArrayValue(unsigned IndexWidth, llvm::APInt Default)
      : IndexWidth(IndexWidth), Default(std::move(Default)) {}

  unsigned getIndexWidth() const { return IndexWidth; }
  unsigned getElementWidth() const { return Default.getBitWidth(); }
  const llvm::APInt &getDefault() const { return Default; }
  /// The cells whose value differs from the default, by ascending index.
  const CellMap &getCells() const { return Cells; }

  /// Returns the value at \p Index, an IndexWidth-bit number.
  const llvm::APInt &read(const llvm::APInt &Index) const;
  /// Sets the value at \p Index to \p Value.
  void write(const llvm::APInt &Index, llvm::APInt Value);

  /// Whether both arrays have the same sort and agree at every index.
  bool operator==(const ArrayValue &Other) const;
  bool operator!=(const ArrayValue &Other) const { return !(*this == Other); }

private:
  unsigned IndexWidth = 0;
  llvm::APInt Default;
  CellMap Cells;
};

/// Whether \p N computes with arrays: a read, a write, an ite of arrays or
/// an equality of arrays. Such nodes are evaluated by evaluateArrayNode.
bool isArrayOperator(const Model &M, const Node &N);

/// Evaluates the array operator node \p N (isArrayOperator holds) whose
/// operands have their values in \p Values and \p Arrays (both one entry
/// per node of the model): sets Values[Index] for a read or an equality,
/// Arrays[Index] for an array result, where \p Index is the node's position.
void evaluateArrayNode(const Model &M, unsigned Index,
                       llvm::MutableArrayRef<llvm::APInt> Values,
                       llvm::MutableArrayRef<ArrayValue> Arrays);

} // namespace btor2
} // namespace norvex

#endif // NORVEX_BTOR2_ARRAYVALUE_H
