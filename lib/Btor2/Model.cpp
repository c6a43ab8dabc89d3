//===- Model.cpp - BTOR2 models in memory --------------------------------===//
///
/// \file
/// What a model knows of itself and of its operators: the keyword of each,
/// the analyses the unrollings share, and the error of a model that cannot
/// be read. The groups of Ops.def are checked against their shapes here,
/// once, at compile time.
///
//===----------------------------------------------------------------------===//

#include "norvex/btor2/Model.h"
#include "llvm/ADT/STLExtras.h"
#include "llvm/Support/ErrorHandling.h"
#include "llvm/Support/raw_ostream.h"
#include <optional>
#include <system_error>

using namespace llvm;
using namespace norvex::btor2;

// The groups of Ops.def agree with the shapes their entries name.
#define BTOR2_NONVALUE_OP(Enumerator, Keyword, Form, Traits)                   \
  static_assert(!isValueOp(Op::Enumerator) && !isCommutative(Op::Enumerator));
#define BTOR2_SIGNAL_OP(Enumerator, Keyword, Form, Traits)                     \
  static_assert(getResultSort(Op::Enumerator) == ResultSort::Declared &&       \
                getArity(Op::Enumerator) == 0 &&                               \
                !isCommutative(Op::Enumerator));
#define BTOR2_CONSTANT_OP(Enumerator, Keyword, Form, Traits)                   \
  BTOR2_SIGNAL_OP(Enumerator, Keyword, Form, Traits)
#define BTOR2_UNARY_OP(Enumerator, Keyword, Form, Traits)                      \
  static_assert(isValueOp(Op::Enumerator) && getArity(Op::Enumerator) == 1 &&  \
                !isCommutative(Op::Enumerator));
#define BTOR2_INDEXED_OP(Enumerator, Keyword, Form, Traits)                    \
  static_assert(getResultSort(Op::Enumerator) == ResultSort::Indexed &&        \
                getArity(Op::Enumerator) == 1 &&                               \
                !isCommutative(Op::Enumerator));
#define BTOR2_BINARY_OP(Enumerator, Keyword, Form, Traits)                     \
  static_assert(isValueOp(Op::Enumerator) && getArity(Op::Enumerator) == 2);
#define BTOR2_TERNARY_OP(Enumerator, Keyword, Form, Traits)                    \
  static_assert(isValueOp(Op::Enumerator) && getArity(Op::Enumerator) == 3 &&  \
                !isCommutative(Op::Enumerator));
#define BTOR2_ARRAY_OP(Enumerator, Keyword, Form, Traits)                      \
  static_assert(isValueOp(Op::Enumerator) && takesArrays(Op::Enumerator) &&    \
                !isCommutative(Op::Enumerator));
#include "norvex/btor2/Ops.def"

char ParseError::ID;

void ParseError::log(raw_ostream &OS) const {
  OS << "line " << Line << ": " << Message;
}

std::error_code ParseError::convertToErrorCode() const {
  return std::make_error_code(std::errc::invalid_argument);
}

std::optional<Op> norvex::btor2::lookupOp(StringRef Name) {
  static const char *const Keywords[] = {
#define BTOR2_OP(Enumerator, Keyword, Shape, Traits) Keyword,
#include "norvex/btor2/Ops.def"
  };
  for (unsigned I = 0; I != NumOps; ++I)
    if (Name == Keywords[I])
      return Op(I);
  return std::nullopt;
}

bool Node::isValue() const { return isValueOp(Kind); }

StringRef norvex::btor2::getOpName(Op Kind) {
  switch (Kind) {
#define BTOR2_OP(Enumerator, Keyword, Shape, Traits)                           \
  case Op::Enumerator:                                                         \
    return Keyword;
#include "norvex/btor2/Ops.def"
  }
  llvm_unreachable("every operator has a keyword");
}

bool Model::hasArrays() const {
  return any_of(Signals, [&](unsigned I) { return Nodes[I].isArray(); });
}

const ClockInfo *Model::findClock(unsigned Index) const {
  auto It =
      find_if(Clocks, [&](const ClockInfo &C) { return C.Node == Index; });
  return It == Clocks.end() ? nullptr : &*It;
}

namespace {

/// The nodes whose values can decide a bad property or a constraint (see
/// Model::InCone).
std::vector<bool> findCone(const Model &M) {
  std::vector<bool> InCone(M.Nodes.size(), false);
  std::vector<unsigned> Work;
  auto Reach = [&](unsigned I) {
    if (!InCone[I]) {
      InCone[I] = true;
      Work.push_back(I);
    }
  };
  for (Operand O : M.Bads)
    Reach(O.Node);
  for (Operand O : M.Constraints)
    Reach(O.Node);
  for (const StateInfo &S : M.States)
    if (S.Init && M.ReadsState[S.Init->Node])
      Reach(S.Node);
  while (!Work.empty()) {
    const Node &N = M.Nodes[Work.back()];
    Work.pop_back();
    for (Operand O : N.Args)
      Reach(O.Node);
    if (N.Kind != Op::State)
      continue;
    const StateInfo &S = M.States[N.Position];
    if (S.Init)
      Reach(S.Init->Node);
    if (S.Next)
      Reach(S.Next->Node);
  }
  return InCone;
}

} // namespace

void Model::analyze() {
  ReadsState.assign(Nodes.size(), false);
  NumUses.assign(Nodes.size(), 0);
  for (unsigned I = 0, E = Nodes.size(); I != E; ++I) {
    const Node &N = Nodes[I];
    for (Operand O : N.Args)
      ++NumUses[O.Node];
    if (N.isValue())
      ReadsState[I] = N.Kind == Op::State || any_of(N.Args, [&](Operand O) {
                        return ReadsState[O.Node];
                      });
  }
  InCone = findCone(*this);
}
