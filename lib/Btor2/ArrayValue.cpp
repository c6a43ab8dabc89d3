//===- ArrayValue.cpp - Concrete values of BTOR2 arrays -------------------===//
///
/// \file
/// The sparse arrays keep only the cells that differ from the default, so
/// two arrays with the same default are equal exactly when their cell maps
/// are. Arrays with different defaults can still be equal when their cells
/// cover every index, which only a narrow index allows; that case compares
/// index by index.
///
//===----------------------------------------------------------------------===//

#include "norvex/btor2/ArrayValue.h"
#include "norvex/btor2/Eval.h"
#include "llvm/Support/ErrorHandling.h"
#include <cstdint>

using namespace llvm;
using namespace norvex::btor2;

const APInt &ArrayValue::read(const APInt &Index) const {
  auto It = Cells.find(Index);
  return It == Cells.end() ? Default : It->second;
}

void ArrayValue::write(const APInt &Index, APInt Value) {
  if (Value == Default) {
    Cells.erase(Index);
    return;
  }
  Cells.insert_or_assign(Index, std::move(Value));
}

bool ArrayValue::operator==(const ArrayValue &Other) const {
  if (IndexWidth != Other.IndexWidth ||
      getElementWidth() != Other.getElementWidth())
    return false;
  if (Default == Other.Default)
    return Cells == Other.Cells;
  // Some index is in neither cell map unless together they cover the whole
  // index space; there the defaults differ.
  uint64_t Written = Cells.size() + Other.Cells.size();
  if (IndexWidth >= 64 || Written < (uint64_t(1) << IndexWidth))
    return false;
  for (uint64_t I = 0, E = uint64_t(1) << IndexWidth; I != E; ++I) {
    APInt Index(IndexWidth, I);
    if (read(Index) != Other.read(Index))
      return false;
  }
  return true;
}

bool norvex::btor2::isArrayOperator(const Model &M, const Node &N) {
  if (N.Kind == Op::Read || N.Kind == Op::Write)
    return true;
  if (N.Kind == Op::Ite)
    return N.isArray();
  if (N.Kind == Op::Eq || N.Kind == Op::Neq)
    return M.Nodes[N.Args[0].Node].isArray();
  return false;
}

void norvex::btor2::evaluateArrayNode(const Model &M, unsigned Index,
                                      MutableArrayRef<APInt> Values,
                                      MutableArrayRef<ArrayValue> Arrays) {
  const Node &N = M.Nodes[Index];
  auto Bits = [&](unsigned I) { return operandValue(N.Args[I], Values); };
  auto Array = [&](unsigned I) -> const ArrayValue & {
    return Arrays[N.Args[I].Node];
  };
  if (N.Kind == Op::Read) {
    Values[Index] = Array(0).read(Bits(1));
  } else if (N.Kind == Op::Write) {
    ArrayValue Result = Array(0);
    Result.write(Bits(1), Bits(2));
    Arrays[Index] = std::move(Result);
  } else if (N.Kind == Op::Ite) {
    Arrays[Index] = Array(Bits(0).isOne() ? 1 : 2);
  } else if (N.Kind == Op::Eq || N.Kind == Op::Neq) {
    bool Equal = Array(0) == Array(1);
    Values[Index] = APInt(1, Equal == (N.Kind == Op::Eq));
  } else {
    llvm_unreachable("not an array operator");
  }
}
