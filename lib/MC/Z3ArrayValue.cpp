//===- Z3ArrayValue.cpp - Concrete arrays to and from Z3 ------------------===//
///
/// \file
/// Z3's model gives an array as a constant array, a chain of stores over
/// another array value, or a function of the model with a table of entries
/// and a value for the other arguments; each has one exact finite form as a
/// default and cells.
///
//===----------------------------------------------------------------------===//

#include "Z3ArrayValue.h"
#include "llvm/ADT/SmallString.h"
#include <set>
#include <utility>
#include <vector>

using namespace llvm;
using namespace norvex::btor2;
using namespace norvex::mc;

APInt norvex::mc::bitsOf(const z3::expr &Numeral, unsigned Width) {
  if (!Numeral.is_numeral())
    throw z3::exception("the model gives no value to a term");
  // Binary digits: decimal ones take time quadratic in the width.
  return APInt(Width, Z3_get_numeral_binary_string(Numeral.ctx(), Numeral), 2);
}

z3::expr norvex::mc::bitsTerm(z3::context &Ctx, const APInt &Value) {
  SmallString<32> Digits;
  Value.toString(Digits, 10, /*Signed=*/false);
  return Ctx.bv_val(Digits.c_str(), Value.getBitWidth());
}

ArrayValue norvex::mc::arrayInModel(z3::model &Z3Model, const z3::expr &Term,
                                    unsigned IndexWidth, unsigned Width) {
  z3::context &Ctx = Term.ctx();
  auto Bits = [&](const z3::expr &E, unsigned W) {
    return bitsOf(Z3Model.eval(E, /*model_completion=*/true), W);
  };
  // The stores from the outside in, applied from the inside out.
  std::vector<std::pair<APInt, APInt>> Stores;
  z3::expr V = Z3Model.eval(Term, /*model_completion=*/true);
  while (V.is_app() && V.decl().decl_kind() == Z3_OP_STORE) {
    Stores.emplace_back(Bits(V.arg(1), IndexWidth), Bits(V.arg(2), Width));
    V = V.arg(0);
  }
  ArrayValue Result;
  if (V.is_app() && V.decl().decl_kind() == Z3_OP_CONST_ARRAY) {
    Result = ArrayValue(IndexWidth, Bits(V.arg(0), Width));
  } else if (V.is_app() && Z3_is_as_array(Ctx, V)) {
    z3::func_decl F(Ctx, Z3_get_as_array_func_decl(Ctx, V));
    z3::func_interp Table = Z3Model.get_func_interp(F);
    Z3_ast Else = Z3_func_interp_get_else(Ctx, Table);
    Result = ArrayValue(IndexWidth, Else ? Bits(z3::expr(Ctx, Else), Width)
                                         : APInt::getZero(Width));
    for (unsigned I = 0, E = Table.num_entries(); I != E; ++I) {
      z3::func_entry Entry = Table.entry(I);
      Result.write(Bits(Entry.arg(0), IndexWidth), Bits(Entry.value(), Width));
    }
  } else {
    throw z3::exception("the model gives an array no finite value");
  }
  for (auto It = Stores.rbegin(), E = Stores.rend(); It != E; ++It)
    Result.write(It->first, It->second);
  return Result;
}

/// Appends the uninterpreted constants of \p Term to \p Constants, once each.
static void collectConstants(const z3::expr &Term, z3::expr_vector &Constants) {
  std::vector<z3::expr> Work = {Term};
  std::set<unsigned> Seen;
  while (!Work.empty()) {
    z3::expr E = Work.back();
    Work.pop_back();
    if (!E.is_app() || !Seen.insert(E.id()).second)
      continue;
    if (E.is_const() && E.decl().decl_kind() == Z3_OP_UNINTERPRETED) {
      Constants.push_back(E);
      continue;
    }
    for (unsigned I = 0, N = E.num_args(); I != N; ++I)
      Work.push_back(E.arg(I));
  }
}

bool norvex::mc::holdsInModel(z3::model &Z3Model, const z3::expr &Term,
                              bool HasArrays) {
  if (!HasArrays)
    return Z3Model.eval(Term, /*model_completion=*/true).is_true();
  // Z3's evaluator can get an equality of arrays wrong both ways (two
  // arrays with different defaults whose stores cover every index), so
  // every constant is replaced by its value and a solver decides: the term
  // holds when its negation has no model.
  z3::context &Ctx = Term.ctx();
  z3::expr_vector Constants(Ctx), Values(Ctx);
  collectConstants(Term, Constants);
  for (const z3::expr &C : Constants) {
    z3::sort S = C.get_sort();
    if (S.is_array())
      Values.push_back(
          arrayTerm(Ctx, arrayInModel(Z3Model, C, S.array_domain().bv_size(),
                                      S.array_range().bv_size())));
    else
      Values.push_back(Z3Model.eval(C, /*model_completion=*/true));
  }
  z3::expr Closed = Term;
  if (!Constants.empty())
    Closed = Closed.substitute(Constants, Values);
  z3::solver Solver(Ctx);
  Solver.add(!Closed);
  z3::check_result R = Solver.check();
  if (R == z3::unknown)
    throw z3::exception("cannot decide a term of the model");
  return R == z3::unsat;
}

z3::expr norvex::mc::arrayTerm(z3::context &Ctx, const ArrayValue &Value) {
  z3::expr Term = z3::const_array(Ctx.bv_sort(Value.getIndexWidth()),
                                  bitsTerm(Ctx, Value.getDefault()));
  for (const auto &[Index, Element] : Value.getCells())
    Term = z3::store(Term, bitsTerm(Ctx, Index), bitsTerm(Ctx, Element));
  return Term;
}
