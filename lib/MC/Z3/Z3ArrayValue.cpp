//===- Z3ArrayValue.cpp - Concrete arrays to and from Z3 ------------------===//
///
/// \file
/// Z3's model, completed by its evaluator, gives an array as a chain of
/// stores over a constant array, a function of the model (as-array: a table
/// of entries and a term in the argument for the others) or a lambda; a
/// choice between arrays is read through the array chosen, and a term the
/// model leaves open through its reads. A lambda's body or a table's other
/// value is a function of the index. A chain of ite on comparisons of the
/// index with numerals is read at those numerals and at one index away from
/// them, where it is constant; any other function is read at every index
/// where they are few, and otherwise at those numerals, that one index and
/// every index the formula reads or writes.
///
//===----------------------------------------------------------------------===//

#include "Z3ArrayValue.h"
#include "llvm/ADT/SmallString.h"
#include <algorithm>
#include <map>
#include <optional>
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

namespace {

/// Index widths up to this one have few enough indices that a function of
/// the index can be read at every one of them.
constexpr unsigned MaxEnumeratedWidth = 12;

/// Whether \p E is an application of the operator \p Kind.
bool isApp(const z3::expr &E, Z3_decl_kind Kind) {
  return E.is_app() && E.decl().decl_kind() == Kind;
}

/// Reads the arrays of one sort out of one model: each value Z3 gives
/// becomes a default and cells that agree with it at every index, or where
/// no such finite form exists, at every index that \p Formula reads.
class ArrayReader {
public:
  ArrayReader(z3::model &Z3Model, unsigned IndexWidth, unsigned Width,
              const z3::expr_vector *Formula)
      : Z3Model(Z3Model), Ctx(Z3Model.ctx()), IndexWidth(IndexWidth),
        Width(Width), Formula(Formula) {}

  /// Returns the value of the array term \p Term.
  ArrayValue read(const z3::expr &Term) {
    return readValue(Z3Model.eval(Term, /*model_completion=*/true));
  }

private:
  z3::model &Z3Model;
  z3::context &Ctx;
  unsigned IndexWidth;
  unsigned Width;
  const z3::expr_vector *Formula;
  /// The indices Formula reads and writes, once collected.
  std::optional<std::vector<APInt>> Reads;

  APInt bits(const z3::expr &E, unsigned W) {
    return bitsOf(Z3Model.eval(E, /*model_completion=*/true), W);
  }
  z3::expr indexVariable() {
    return z3::expr(Ctx, Z3_mk_bound(Ctx, 0, Ctx.bv_sort(IndexWidth)));
  }
  /// The value at \p Index of the function whose body is \p Body, whose
  /// variable 0 is the index.
  APInt at(const z3::expr &Body, const APInt &Index) {
    z3::expr_vector To(Ctx);
    To.push_back(bitsTerm(Ctx, Index));
    return bits(z3::expr(Body).substitute(To), Width);
  }

  ArrayValue readValue(z3::expr V);
  ArrayValue readBase(const z3::expr &V);
  ArrayValue readTable(const z3::expr &AsArray);
  ArrayValue readFunction(const z3::expr &Body);
  ArrayValue readEveryIndex(const z3::expr &Body);
  const std::vector<APInt> &getReads();
};

ArrayValue ArrayReader::readValue(z3::expr V) {
  // The stores from the outside in, applied from the inside out.
  std::vector<std::pair<APInt, APInt>> Stores;
  while (isApp(V, Z3_OP_STORE)) {
    Stores.emplace_back(bits(V.arg(1), IndexWidth), bits(V.arg(2), Width));
    V = V.arg(0);
  }
  ArrayValue Result = readBase(V);
  for (auto It = Stores.rbegin(), E = Stores.rend(); It != E; ++It)
    Result.write(It->first, It->second);
  return Result;
}

ArrayValue ArrayReader::readBase(const z3::expr &V) {
  if (V.is_lambda())
    return readFunction(V.body());
  if (isApp(V, Z3_OP_CONST_ARRAY))
    return ArrayValue(IndexWidth, bits(V.arg(0), Width));
  if (isApp(V, Z3_OP_ITE))
    return read(Z3Model.eval(V.arg(0), /*model_completion=*/true).is_true()
                    ? V.arg(1)
                    : V.arg(2));
  if (V.is_app() && Z3_is_as_array(Ctx, V))
    return readTable(V);
  // Any other term, such as one that names an array the model leaves open:
  // the function that reads it.
  return readFunction(z3::select(V, indexVariable()));
}

ArrayValue ArrayReader::readTable(const z3::expr &AsArray) {
  z3::func_decl F(Ctx, Z3_get_as_array_func_decl(Ctx, AsArray));
  // A function the model does not define is unconstrained: any value will
  // do.
  if (!Z3Model.has_interp(F))
    return ArrayValue(IndexWidth, APInt::getZero(Width));
  z3::func_interp Table = Z3Model.get_func_interp(F);
  // The value for the other arguments is a term in argument 0, the index.
  Z3_ast Else = Z3_func_interp_get_else(Ctx, Table);
  ArrayValue Result = Else ? readFunction(z3::expr(Ctx, Else))
                           : ArrayValue(IndexWidth, APInt::getZero(Width));
  for (unsigned I = 0, E = Table.num_entries(); I != E; ++I) {
    z3::func_entry Entry = Table.entry(I);
    Result.write(bits(Entry.arg(0), IndexWidth), bits(Entry.value(), Width));
  }
  return Result;
}

/// Facts about a function's body: the index numerals it holds, whether it
/// reads its variable, and whether it is a chain of choices on comparisons
/// of the variable with numerals and so constant away from those.
struct BodyFacts {
  std::vector<APInt> Points;
  bool HasVariable = false;
  bool IsPiecewise = true;
};

/// Whether \p Cond compares variable 0 with numerals only.
bool isIndexTest(const z3::expr &Cond) {
  if (Cond.is_true() || Cond.is_false())
    return true;
  if (!Cond.is_app())
    return false;
  switch (Cond.decl().decl_kind()) {
  case Z3_OP_NOT:
  case Z3_OP_AND:
  case Z3_OP_OR:
    for (unsigned I = 0, N = Cond.num_args(); I != N; ++I)
      if (!isIndexTest(Cond.arg(I)))
        return false;
    return true;
  case Z3_OP_EQ:
  case Z3_OP_DISTINCT:
    for (unsigned I = 0, N = Cond.num_args(); I != N; ++I)
      if (!Cond.arg(I).is_var() && !Cond.arg(I).is_numeral())
        return false;
    return true;
  default:
    return false;
  }
}

/// Whether \p Body is a numeral, or a chain of ite whose conditions are
/// index tests and whose branches are such chains.
bool isPiecewise(z3::expr Body) {
  while (isApp(Body, Z3_OP_ITE)) {
    if (!isIndexTest(Body.arg(0)) || !isPiecewise(Body.arg(1)))
      return false;
    Body = Body.arg(2);
  }
  return Body.is_numeral();
}

BodyFacts factsOf(const z3::expr &Body, unsigned IndexWidth) {
  BodyFacts Facts;
  Facts.IsPiecewise = isPiecewise(Body);
  std::set<unsigned> Seen;
  std::set<APInt, ArrayValue::IndexLess> Points;
  std::vector<z3::expr> Work = {Body};
  while (!Work.empty()) {
    z3::expr E = Work.back();
    Work.pop_back();
    if (!Seen.insert(E.id()).second)
      continue;
    if (E.is_var()) {
      Facts.HasVariable = true;
    } else if (E.is_quantifier()) {
      Facts.HasVariable = true;
      Work.push_back(E.body());
    } else if (E.is_numeral()) {
      if (E.get_sort().is_bv() && E.get_sort().bv_size() == IndexWidth)
        Points.insert(bitsOf(E, IndexWidth));
    } else if (E.is_app()) {
      for (unsigned I = 0, N = E.num_args(); I != N; ++I)
        Work.push_back(E.arg(I));
    }
  }
  Facts.Points.assign(Points.begin(), Points.end());
  return Facts;
}

ArrayValue ArrayReader::readFunction(const z3::expr &Body) {
  BodyFacts Facts = factsOf(Body, IndexWidth);
  if (!Facts.HasVariable)
    return ArrayValue(IndexWidth, bits(Body, Width));
  if (!Facts.IsPiecewise && IndexWidth <= MaxEnumeratedWidth)
    return readEveryIndex(Body);
  // The value away from the numerals the body names: at the least index
  // that is none of them, if there is one.
  APInt Away = APInt::getZero(IndexWidth);
  for (const APInt &P : Facts.Points) {
    if (P != Away)
      break;
    ++Away;
    if (Away.isZero())
      return readEveryIndex(Body);
  }
  ArrayValue Result(IndexWidth, at(Body, Away));
  for (const APInt &P : Facts.Points)
    Result.write(P, at(Body, P));
  if (Facts.IsPiecewise)
    return Result;
  // Any other function: at every index the formula reads or writes too,
  // which are all the reads the model makes.
  for (const APInt &R : getReads())
    Result.write(R, at(Body, R));
  return Result;
}

ArrayValue ArrayReader::readEveryIndex(const z3::expr &Body) {
  std::vector<APInt> Values;
  std::map<APInt, unsigned, ArrayValue::IndexLess> Count;
  APInt Index = APInt::getZero(IndexWidth);
  do {
    Values.push_back(at(Body, Index));
    ++Count[Values.back()];
    ++Index;
  } while (!Index.isZero());
  // The most frequent value is the default, so that the fewest cells stay.
  auto Most = std::max_element(
      Count.begin(), Count.end(),
      [](const auto &A, const auto &B) { return A.second < B.second; });
  ArrayValue Result(IndexWidth, Most->first);
  for (const APInt &V : Values) {
    Result.write(Index, V);
    ++Index;
  }
  return Result;
}

const std::vector<APInt> &ArrayReader::getReads() {
  if (Reads)
    return *Reads;
  Reads.emplace();
  if (!Formula)
    return *Reads;
  std::set<APInt, ArrayValue::IndexLess> Found;
  std::set<unsigned> Seen;
  std::vector<z3::expr> Work;
  for (unsigned I = 0, N = Formula->size(); I != N; ++I)
    Work.push_back((*Formula)[I]);
  while (!Work.empty()) {
    z3::expr E = Work.back();
    Work.pop_back();
    if (!E.is_app() || !Seen.insert(E.id()).second)
      continue;
    if ((isApp(E, Z3_OP_SELECT) || isApp(E, Z3_OP_STORE)) &&
        E.num_args() >= 2 && E.arg(1).get_sort().is_bv() &&
        E.arg(1).get_sort().bv_size() == IndexWidth)
      Found.insert(bits(E.arg(1), IndexWidth));
    for (unsigned I = 0, N = E.num_args(); I != N; ++I)
      Work.push_back(E.arg(I));
  }
  Reads->assign(Found.begin(), Found.end());
  return *Reads;
}

} // namespace

ArrayValue norvex::mc::arrayInModel(z3::model &Z3Model, const z3::expr &Term,
                                    unsigned IndexWidth, unsigned Width,
                                    const z3::expr_vector *Formula) {
  return ArrayReader(Z3Model, IndexWidth, Width, Formula).read(Term);
}

void norvex::mc::collectArrayEqualities(const z3::expr &Term,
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
                              bool HasArrays, const z3::expr_vector *Formula) {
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
    bool Same =
        arrayInModel(Z3Model, Closed.arg(0), IndexWidth, Width, Formula) ==
        arrayInModel(Z3Model, Closed.arg(1), IndexWidth, Width, Formula);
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
