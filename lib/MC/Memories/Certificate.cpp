//===- Certificate.cpp - Invariants over abstracted memories --------------===//
///
/// \file
/// Writes the certificate over the model itself of an invariant that IC3
/// found on the abstraction of its memories (see writeMemoryCertificate).
/// The abstract invariant is written again over the model's values, once
/// per reading: the current one (a cell's index is its input, its value the
/// array read there), the next one (the array's next value read there) and
/// one per bad property (the cells set aside for it at its reads' indices).
/// A cell keeps its index in a step, so "kept by a step" is the abstract
/// invariant kept at the same cells; the abstraction's bad property holds
/// where its reads are at their cells, so that is where the model's bad
/// property must be excluded. The invariant reads an array at its cells
/// alone, so the inits of an array are asked to hold there alone, which
/// asks more of the invariant than the model's inits do.
///
//===----------------------------------------------------------------------===//

#include "Abstraction.h"
#include "norvex/btor2/Writer.h"
#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/STLFunctionalExtras.h"
#include "llvm/ADT/SmallVector.h"
#include "llvm/Support/raw_ostream.h"
#include <optional>

using namespace llvm;
using namespace norvex::btor2;
using namespace norvex::mc;

namespace {

class CertificateWriter {
public:
  CertificateWriter(const Model &M, const MemoryAbstraction &A, const Model &C)
      : M(M), A(A), C(C), OS(Text), W(OS) {}

  Expected<std::string> write(int InvariantId);

private:
  const Model &M;
  const MemoryAbstraction &A;
  /// The abstract certificate.
  const Model &C;
  std::string Text;
  raw_string_ostream OS;
  ModelWriter W;
  std::vector<int> IdOf;
  std::vector<int> CellInputs;
  int First = 0;
  /// Set when the abstract invariant reads what it may not.
  std::string Failure;

  int operand(Operand O) const {
    return O.Negated ? -IdOf[O.Node] : IdOf[O.Node];
  }
  /// Whether every init holds, for an array at the indices \p IndexOf
  /// gives its cells: the invariant reads an array at its cells alone.
  int initHolds(function_ref<int(unsigned)> IndexOf);
  /// The abstract invariant over the ids that \p Leaf gives each abstract
  /// state; \p FirstId stands for "first".
  int invariant(int Root, function_ref<int(unsigned)> Leaf, int FirstId);
  /// The id of the element of array state \p S (or its next value) at
  /// \p Index.
  int element(unsigned S, bool Next, int Index);
};

} // namespace

int CertificateWriter::initHolds(function_ref<int(unsigned)> IndexOf) {
  SmallVector<int, 16> Holds;
  for (const StateInfo &S : M.States) {
    if (!S.Init)
      continue;
    const Node &N = M.Nodes[S.Node];
    if (!N.isArray()) {
      Holds.push_back(W.apply("eq", 1, {IdOf[S.Node], operand(*S.Init)}));
      continue;
    }
    bool Whole = M.Nodes[S.Init->Node].isArray();
    for (unsigned Cell = 0, E = A.CellArrays.size(); Cell != E; ++Cell) {
      if (M.States[A.CellArrays[Cell]].Node != S.Node)
        continue;
      int Index = IndexOf(Cell);
      int Value = W.apply("read", N.Width, {IdOf[S.Node], Index});
      int Init = Whole ? W.apply("read", N.Width, {operand(*S.Init), Index})
                       : operand(*S.Init);
      Holds.push_back(W.apply("eq", 1, {Value, Init}));
    }
  }
  return W.fold(/*And=*/true, Holds);
}

int CertificateWriter::element(unsigned S, bool Next, int Index) {
  const StateInfo &Info = M.States[S];
  const Node &N = M.Nodes[Info.Node];
  int Array = Next ? operand(*Info.Next) : IdOf[Info.Node];
  return W.apply("read", N.Width, {Array, Index});
}

int CertificateWriter::invariant(int Root, function_ref<int(unsigned)> Leaf,
                                 int FirstId) {
  DenseMap<unsigned, int> Ids;
  std::function<int(Operand)> Id = [&](Operand O) -> int {
    int Value = Ids.lookup(O.Node);
    return O.Negated ? -Value : Value;
  };
  // The cone of the root, in the certificate's order.
  std::vector<bool> Needed(C.Nodes.size(), false);
  unsigned RootNode = 0;
  for (unsigned I = 0, E = C.Nodes.size(); I != E; ++I)
    if (C.Nodes[I].isValue() && int64_t(C.Nodes[I].Id) == std::abs(Root))
      RootNode = I;
  Needed[RootNode] = true;
  for (unsigned I = RootNode + 1; I-- != 0;) {
    if (!Needed[I])
      continue;
    for (Operand O : C.Nodes[I].Args)
      Needed[O.Node] = true;
  }
  for (unsigned I = 0; I <= RootNode; ++I) {
    if (!Needed[I])
      continue;
    const Node &N = C.Nodes[I];
    if (N.Kind == Op::State)
      Ids[I] = Leaf(N.Position);
    else if (N.Kind == Op::Input && N.Symbol == "first")
      Ids[I] = FirstId;
    else if (N.Kind == Op::Input)
      Failure = "the invariant reads an input";
    else
      Ids[I] = W.copy(C, N, Id);
  }
  return Root < 0 ? -Ids[RootNode] : Ids[RootNode];
}

Expected<std::string> CertificateWriter::write(int InvariantId) {
  OS << "; The certificate of an inductive invariant over tracked cells of\n"
        "; the memories: its bad property holds at step 0 exactly where, for\n"
        "; some cells, the invariant fails to hold initially, to be kept by\n"
        "; a step, or to exclude the bad states at the cells of their reads.\n";
  IdOf = W.copyValues(M);
  bool HasFirst = llvm::any_of(
      C.Inputs, [&](unsigned I) { return C.Nodes[I].Symbol == "first"; });
  if (HasFirst) {
    unsigned S = W.bitvecSort(1);
    First = W.line();
    OS << "input " << S << " first\n";
  }
  for (unsigned Cell = 0, E = A.CellArrays.size(); Cell != E; ++Cell) {
    const Node &N = M.Nodes[M.States[A.CellArrays[Cell]].Node];
    unsigned S = W.bitvecSort(N.IndexWidth);
    CellInputs.push_back(W.line());
    OS << "input " << S << " cell" << Cell << '\n';
  }

  using Origin = MemoryAbstraction::Origin;
  auto Current = [&](unsigned P) {
    Origin O = A.States[P];
    if (O.Kind == Origin::State)
      return IdOf[M.States[O.Index].Node];
    if (O.Kind == Origin::CellIndex)
      return CellInputs[O.Index];
    return element(A.CellArrays[O.Index], /*Next=*/false, CellInputs[O.Index]);
  };
  auto Next = [&](unsigned P) {
    Origin O = A.States[P];
    if (O.Kind == Origin::CellIndex)
      return CellInputs[O.Index];
    unsigned S = O.Kind == Origin::State ? O.Index : A.CellArrays[O.Index];
    if (!M.States[S].Next) {
      Failure = "the invariant reads a state without a next value";
      return CellInputs.empty() ? 0 : CellInputs[0];
    }
    if (O.Kind == Origin::State)
      return operand(*M.States[S].Next);
    return element(S, /*Next=*/true, CellInputs[O.Index]);
  };

  SmallVector<int, 16> Constraints;
  for (Operand Cn : M.Constraints)
    Constraints.push_back(operand(Cn));
  int ConstraintsHold = W.fold(/*And=*/true, Constraints);
  // The constraints, and the inits where first is set.
  auto Holds = [&](int InitHolds) {
    if (!First)
      return ConstraintsHold;
    return W.apply(
        "and", 1, {ConstraintsHold, W.apply("implies", 1, {First, InitHolds})});
  };
  int InitHolds = initHolds([&](unsigned Cell) { return CellInputs[Cell]; });
  int Initial = First ? W.apply("and", 1, {First, InitHolds}) : InitHolds;
  int Inv = invariant(InvariantId, Current, First);
  int NextInv = invariant(InvariantId, Next, W.constant(1, 0));
  SmallVector<int, 8> Fails{
      W.apply("and", 1, {Initial, -Inv}),
      W.apply("and", 1,
              {W.apply("and", 1, {Inv, Holds(InitHolds)}), -NextInv})};
  SmallVector<std::pair<std::string, int>, 8> Instances;
  for (unsigned B = 0, E = M.Bads.size(); B != E; ++B) {
    // The cells set aside for bad property B at the indices of its reads.
    DenseMap<unsigned, int> IndexOf;
    for (MemoryAbstraction::Guard G : A.Guards[B]) {
      int Index = operand(M.Nodes[G.Read].Args[1]);
      IndexOf[G.Cell] = Index;
      Instances.push_back(
          {"instance." + std::to_string(B) + "." + std::to_string(G.Cell),
           Index});
    }
    auto AtReads = [&](unsigned P) {
      Origin O = A.States[P];
      auto It = IndexOf.find(O.Index);
      if (O.Kind == Origin::State || It == IndexOf.end())
        return Current(P);
      if (O.Kind == Origin::CellIndex)
        return It->second;
      return element(A.CellArrays[O.Index], /*Next=*/false, It->second);
    };
    int Inst = invariant(InvariantId, AtReads, First);
    int InitAtReads = initHolds([&](unsigned Cell) {
      auto It = IndexOf.find(Cell);
      return It == IndexOf.end() ? CellInputs[Cell] : It->second;
    });
    Fails.push_back(
        W.fold(/*And=*/true, {Inst, Holds(InitAtReads), operand(M.Bads[B])}));
  }
  if (!Failure.empty())
    return createStringError(std::errc::not_supported,
                             "no certificate over the memories: %s",
                             Failure.c_str());
  int Fail = W.fold(/*And=*/false, Fails);
  W.line();
  OS << "bad " << Fail << " certificate\n";
  W.line();
  OS << "output " << Inv << " invariant\n";
  for (auto &[Name, Index] : Instances) {
    W.line();
    OS << "output " << Index << ' ' << Name << '\n';
  }
  return std::move(Text);
}

Expected<std::string>
norvex::mc::writeMemoryCertificate(const Model &M, const MemoryAbstraction &A,
                                   StringRef AbstractCertificate) {
  Expected<Model> C = parseModel(AbstractCertificate);
  if (!C)
    return C.takeError();
  std::optional<int> Root;
  SmallVector<StringRef, 0> Lines;
  AbstractCertificate.split(Lines, '\n');
  for (StringRef L : Lines) {
    SmallVector<StringRef, 4> Tokens;
    L.split(Tokens, ' ', -1, /*KeepEmpty=*/false);
    int Id;
    if (Tokens.size() >= 4 && Tokens[1] == "output" &&
        Tokens[3] == "invariant" && !Tokens[2].getAsInteger(10, Id))
      Root = Id;
  }
  if (!Root)
    return createStringError(std::errc::invalid_argument,
                             "the certificate has no invariant");
  return CertificateWriter(M, A, *C).write(*Root);
}
