//===- Eval.h - Concrete evaluation of BTOR2 models -------------*- C++ -*-===//
///
/// \file
/// Evaluates the value nodes of a model on concrete bit-vectors, one step at
/// a time, with the SMT-LIB semantics of every operator: shifts by the width
/// or more, rotations modulo the width, division and remainder by zero, and
/// the overflow predicates. The unrolling uses it to fold values that are
/// the same on every run, and the checker to replay a counterexample before
/// it is printed.
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_BTOR2_EVAL_H
#define NORVEX_BTOR2_EVAL_H

#include "norvex/btor2/ArrayValue.h"
#include "norvex/btor2/Model.h"
#include "llvm/ADT/APInt.h"
#include "llvm/ADT/ArrayRef.h"

namespace norvex {
namespace btor2 {

/// Returns the value of \p O among \p Values (one per node of the model),
/// negated when the operand is.
llvm::APInt operandValue(Operand O, llvm::ArrayRef<llvm::APInt> Values);

/// Returns the value of the operator or constant node \p N, whose operands
/// already have their values in \p Values (one per node of the model). \p N
/// must be a value node other than an input or a state.
llvm::APInt evaluateNode(const Node &N, llvm::ArrayRef<llvm::APInt> Values);

/// Returns the value of the operator or constant node \p N on the values
/// \p Args of its operands, one per entry of Node::Args, negation already
/// applied. \p N must be a value node other than an input or a state, and
/// compute with bit-vectors alone (isArrayOperator is false).
llvm::APInt evaluateOperator(const Node &N, llvm::ArrayRef<llvm::APInt> Args);

/// Computes one step: \p Values holds one entry per node of \p M, the inputs
/// and states already set to their values at this step; every other value
/// node is set, in file order. Entries of non-value nodes are left alone.
/// \p Arrays, one entry per node when the model has arrays (empty when it
/// has none), holds the array values the same way.
void evaluateStep(const Model &M, llvm::MutableArrayRef<llvm::APInt> Values,
                  llvm::MutableArrayRef<ArrayValue> Arrays = {});

} // namespace btor2
} // namespace norvex

#endif // NORVEX_BTOR2_EVAL_H
