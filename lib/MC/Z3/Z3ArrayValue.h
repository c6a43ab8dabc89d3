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
#include <vector>
#include <z3++.h>

namespace norvex {
namespace mc {

/// Returns the value of \p Term, an array from \p IndexWidth-bit to
/// \p Width-bit vectors, under \p Z3Model, completing the model for
/// constants it left free, whatever form Z3 gives the array in: the result
/// agrees with Z3's array at every index, but for one case: a function of
/// the index other than a chain of ite on comparisons of the index with
/// numerals, over indices too wide to read at each, is read at the numerals
/// it names, at one index away from them and at every index that
/// \p Formula (the facts \p Z3Model satisfies, if given) reads or writes,
/// and takes its value at that one index everywhere else.
btor2::ArrayValue arrayInModel(z3::model &Z3Model, const z3::expr &Term,
                               unsigned IndexWidth, unsigned Width,
                               const z3::expr_vector *Formula = nullptr);

/// Returns the Z3 term of \p Value.
z3::expr arrayTerm(z3::context &Ctx, const btor2::ArrayValue &Value);

/// Returns the Z3 numeral of \p Value.
z3::expr bitsTerm(z3::context &Ctx, const llvm::APInt &Value);

/// Appends the equalities and disequalities of arrays in \p Term to
/// \p Found, each after those inside it, once each.
void collectArrayEqualities(const z3::expr &Term, std::vector<z3::expr> &Found);

/// Whether the Boolean \p Term is true under \p Z3Model, completed for
/// constants it left free. With \p HasArrays (the model holds arrays) each
/// equality of arrays in it is decided on the arrays' values read back as
/// defaults and cells, as Z3's evaluator and solver can get equalities of
/// concrete arrays wrong. \p Formula is passed on to arrayInModel.
bool holdsInModel(z3::model &Z3Model, const z3::expr &Term, bool HasArrays,
                  const z3::expr_vector *Formula = nullptr);

/// Returns the value of the bit-vector numeral \p Numeral.
llvm::APInt bitsOf(const z3::expr &Numeral, unsigned Width);

} // namespace mc
} // namespace norvex

#endif // NORVEX_MC_Z3ARRAYVALUE_H
