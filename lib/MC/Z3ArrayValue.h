//===- Z3ArrayValue.h - Concrete arrays to and from Z3 ----------*- C++ -*-===//
///
/// \file
/// Converts between the evaluator's sparse arrays and Z3's: the value Z3's
/// model gives an array term, read back as a default and cells, and the Z3
/// term of a concrete array, a chain of stores over a constant array, and
/// the truth of a Boolean in a model that holds arrays.
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_MC_Z3ARRAYVALUE_H
#define NORVEX_MC_Z3ARRAYVALUE_H

#include "norvex/btor2/ArrayValue.h"
#include "llvm/ADT/APInt.h"
#include <z3++.h>

namespace norvex {
namespace mc {

/// Returns the value of \p Term, an array from \p IndexWidth-bit to
/// \p Width-bit vectors, under \p Z3Model, completing the model for
/// constants it left free. Every cell Z3's model defines is read, so the
/// result is the array Z3 chose, not an approximation at some indices.
/// Throws z3::exception when the model's value has no finite form.
btor2::ArrayValue arrayInModel(z3::model &Z3Model, const z3::expr &Term,
                               unsigned IndexWidth, unsigned Width);

/// Returns the Z3 term of \p Value.
z3::expr arrayTerm(z3::context &Ctx, const btor2::ArrayValue &Value);

/// Returns the Z3 numeral of \p Value.
z3::expr bitsTerm(z3::context &Ctx, const llvm::APInt &Value);

/// Whether the Boolean \p Term is true under \p Z3Model, completed for
/// constants it left free. With \p HasArrays (the model holds arrays) each
/// equality of arrays in it is decided on the arrays' values read back as
/// defaults and cells, as Z3's evaluator and solver can get equalities of
/// concrete arrays wrong.
bool holdsInModel(z3::model &Z3Model, const z3::expr &Term, bool HasArrays);

/// Returns the value of the bit-vector numeral \p Numeral.
llvm::APInt bitsOf(const z3::expr &Numeral, unsigned Width);

} // namespace mc
} // namespace norvex

#endif // NORVEX_MC_Z3ARRAYVALUE_H
