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

/// Appends the equalities and disequalities of arrays in \p Term to
/// \p Found, each after those inside it, once each.
static void collectArrayEqualities(const z3::expr &Term,
                                   std::vector<z3::expr> &Found) {
  std::set<unsigned> Seen;
  // Post-order: an entry is expanded once, then emitted.
  std::vector<std::pair<z3::expr, bool>> Work = {{Term, false}};
  while (!Work.empty()) {
    auto [E, Expanded] = Work.back();
    Work.pop_back();
    if (!E.is_app())
      continue;
    if (Expanded) {
      Z3_decl_kind K = E.decl().decl_kind();
      if ((K == Z3_OP_EQ || K == Z3_OP_DISTINCT) && E.num_args() == 2 &&
          E.arg(0).get_sort().is_array())
        Found.push_back(E);
      continue;
    }
    if (!Seen.insert(E.id()).second)
      continue;
    Work.push_back({E, true});
    for (unsigned I = 0, N = E.num_args(); I != N; ++I)
      Work.push_back({E.arg(I), false});
  }
}

bool norvex::mc::holdsInModel(z3::model &Z3Model, const z3::expr &Term,
                              bool HasArrays) {
  if (!HasArrays)
    return Z3Model.eval(Term, /*model_completion=*/true).is_true();
  // Z3's evaluator, and its solver too, can get an equality of two concrete
  // arrays wrong (arrays with different defaults whose stores cover every
  // index; constant arrays over narrow indices). So each equality of arrays
  // is decided on the arrays' values in the model, read back as a default
  // and cells, innermost first, and replaced by its truth value; Z3
  // evaluates what is left.
  z3::context &Ctx = Term.ctx();
  std::vector<z3::expr> Equalities;
  collectArrayEqualities(Term, Equalities);
  z3::expr_vector From(Ctx), To(Ctx);
  for (z3::expr &E : Equalities) {
    z3::expr Closed = From.empty() ? E : E.substitute(From, To);
    z3::sort S = E.arg(0).get_sort();
    unsigned IndexWidth = S.array_domain().bv_size();
    unsigned Width = S.array_range().bv_size();
    bool Same = arrayInModel(Z3Model, Closed.arg(0), IndexWidth, Width) ==
                arrayInModel(Z3Model, Closed.arg(1), IndexWidth, Width);
    bool IsEq = E.decl().decl_kind() == Z3_OP_EQ;
    From.push_back(E);
    To.push_back(Ctx.bool_val(Same == IsEq));
  }
  z3::expr Closed = Term;
  if (!From.empty())
    Closed = Closed.substitute(From, To);
  return Z3Model.eval(Closed, /*model_completion=*/true).is_true();
}

z3::expr norvex::mc::arrayTerm(z3::context &Ctx, const ArrayValue &Value) {
  z3::expr Term = z3::const_array(Ctx.bv_sort(Value.getIndexWidth()),
                                  bitsTerm(Ctx, Value.getDefault()));
  for (const auto &[Index, Element] : Value.getCells())
    Term = z3::store(Term, bitsTerm(Ctx, Index), bitsTerm(Ctx, Element));
  return Term;
}
