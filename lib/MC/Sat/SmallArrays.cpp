//===- SmallArrays.cpp - Small arrays as one word per element -------------===//
///
/// \file
/// Writes the model again as BTOR2 text with every array value replaced by
/// its elements' words, and reads that text back: the reader checks what
/// was written. Elements are in index order; a read of A at I is
/// ite(I = n-1, A[n-1], ... ite(I = 1, A[1], A[0])), a write of V at I
/// makes element K ite(I = K, V, A[K]), and a bit-vector init of an array
/// state is every element's init. Only the cone of influence is written,
/// so an array outside it may be of any size.
///
//===----------------------------------------------------------------------===//

#include "SmallArrays.h"
#include "norvex/btor2/Writer.h"
#include "llvm/ADT/SmallVector.h"
#include "llvm/ADT/Twine.h"
#include "llvm/Support/MathExtras.h"

using namespace llvm;
using namespace norvex::btor2;
using namespace norvex::mc;

namespace {

class Splitter {
public:
  explicit Splitter(const Model &M) : M(M), OS(Text), W(OS) {}

  Expected<ScalarModel> split();

private:
  const Model &M;
  std::string Text;
  raw_string_ostream OS;
  ModelWriter W;
  /// Per node: the id of a bit-vector, the ids of an array's elements.
  std::vector<int> IdOf;
  std::vector<SmallVector<int, 0>> ElementsOf;
  /// The constants 0 to 2^I - 1 of each index width I, made once.
  std::vector<SmallVector<int, 0>> Indexes;
  ScalarModel Result;

  int operand(Operand O) const {
    return O.Negated ? -IdOf[O.Node] : IdOf[O.Node];
  }
  ArrayRef<int> elements(Operand O) const { return ElementsOf[O.Node]; }
  /// Whether index \p Index (an id) is \p K, of an array \p N.
  int isIndex(const Node &N, int Index, unsigned K);
  void writeSignal(const Node &N, unsigned I);
  void writeArrayOp(const Node &N, unsigned I);
  void writeValue(unsigned I);
  void writeLine(const Node &N);
};

} // namespace

int Splitter::isIndex(const Node &N, int Index, unsigned K) {
  SmallVector<int, 0> &Ks = Indexes[N.IndexWidth];
  if (Ks.empty())
    for (uint64_t J = 0, E = uint64_t(1) << N.IndexWidth; J != E; ++J)
      Ks.push_back(W.constant(N.IndexWidth, J));
  return W.apply("eq", 1, {Index, Ks[K]});
}

void Splitter::writeSignal(const Node &N, unsigned I) {
  bool IsState = N.Kind == Op::State;
  unsigned Count = N.isArray() ? 1u << N.IndexWidth : 1;
  unsigned S = W.bitvecSort(N.Width);
  for (unsigned K = 0; K != Count; ++K) {
    int Id = W.line();
    OS << (IsState ? "state " : "input ") << S;
    if (!N.Symbol.empty())
      OS << ' ' << N.Symbol << (N.isArray() ? "[" + Twine(K) + "]" : "");
    OS << '\n';
    if (N.isArray())
      ElementsOf[I].push_back(Id);
    else
      IdOf[I] = Id;
    if (IsState)
      Result.States.push_back(
          {N.Position, N.isArray() ? K : ScalarModel::NoElement});
  }
}

void Splitter::writeArrayOp(const Node &N, unsigned I) {
  switch (N.Kind) {
  case Op::Read: {
    const Node &A = M.Nodes[N.Args[0].Node];
    ArrayRef<int> E = elements(N.Args[0]);
    int Index = operand(N.Args[1]);
    int Value = E[0];
    for (unsigned K = 1; K != E.size(); ++K)
      Value = W.apply("ite", N.Width, {isIndex(A, Index, K), E[K], Value});
    IdOf[I] = Value;
    return;
  }
  case Op::Write: {
    ArrayRef<int> E = elements(N.Args[0]);
    int Index = operand(N.Args[1]), Value = operand(N.Args[2]);
    for (unsigned K = 0; K != E.size(); ++K)
      ElementsOf[I].push_back(
          W.apply("ite", N.Width, {isIndex(N, Index, K), Value, E[K]}));
    return;
  }
  case Op::Ite: {
    int Cond = operand(N.Args[0]);
    ArrayRef<int> T = elements(N.Args[1]), F = elements(N.Args[2]);
    for (unsigned K = 0; K != T.size(); ++K)
      ElementsOf[I].push_back(W.apply("ite", N.Width, {Cond, T[K], F[K]}));
    return;
  }
  case Op::Eq:
  case Op::Neq: {
    ArrayRef<int> A = elements(N.Args[0]), B = elements(N.Args[1]);
    SmallVector<int, 16> Same;
    for (unsigned K = 0; K != A.size(); ++K)
      Same.push_back(W.apply("eq", 1, {A[K], B[K]}));
    int All = W.fold(/*And=*/true, Same);
    IdOf[I] = N.Kind == Op::Eq ? All : -All;
    return;
  }
  default:
    llvm_unreachable("no other operator takes arrays as values");
  }
}

void Splitter::writeValue(unsigned I) {
  const Node &N = M.Nodes[I];
  if (N.Kind == Op::Input || N.Kind == Op::State)
    return writeSignal(N, I);
  bool Arrays = N.isArray();
  for (Operand O : N.Args)
    Arrays |= M.Nodes[O.Node].isArray();
  if (Arrays)
    return writeArrayOp(N, I);
  IdOf[I] = W.copy(M, N, [this](Operand O) { return operand(O); });
}

void Splitter::writeLine(const Node &N) {
  switch (N.Kind) {
  case Op::Init:
  case Op::Next: {
    if (!M.InCone[N.Args[0].Node])
      return;
    const Node &S = M.Nodes[N.Args[0].Node];
    StringRef Kind = N.Kind == Op::Init ? "init" : "next";
    if (!S.isArray()) {
      W.line();
      OS << Kind << ' ' << W.bitvecSort(S.Width) << ' ' << IdOf[N.Args[0].Node]
         << ' ' << operand(N.Args[1]) << '\n';
      return;
    }
    // A bit-vector init gives every element its value.
    bool Whole = M.Nodes[N.Args[1].Node].isArray();
    ArrayRef<int> States = ElementsOf[N.Args[0].Node];
    for (unsigned K = 0; K != States.size(); ++K) {
      int Value = Whole ? ElementsOf[N.Args[1].Node][K] : operand(N.Args[1]);
      unsigned Sort = W.bitvecSort(S.Width);
      W.line();
      OS << Kind << ' ' << Sort << ' ' << States[K] << ' ' << Value << '\n';
    }
    return;
  }
  case Op::Bad:
  case Op::Constraint:
    W.line();
    OS << getOpName(N.Kind) << ' ' << operand(N.Args[0]) << '\n';
    return;
  default:
    // Sorts are declared where they are used; outputs and liveness
    // properties play no part in safety.
    return;
  }
}

Expected<ScalarModel> Splitter::split() {
  uint64_t Bits = 0;
  for (unsigned I : M.Signals) {
    const Node &N = M.Nodes[I];
    if (!N.isArray() || !M.InCone[I])
      continue;
    if (N.IndexWidth < 32)
      Bits += (uint64_t(1) << N.IndexWidth) * N.Width;
    if (N.IndexWidth < 32 && Bits <= MaxSmallArrayBits)
      continue;
    std::string Name = N.Symbol.empty()
                           ? "the array of line " + std::to_string(N.Line)
                           : "'" + N.Symbol + "'";
    return createStringError(std::errc::not_supported,
                             "IC3 and AIGER take arrays of at most %u bits "
                             "in all; %s has 2^%u elements of width %u",
                             MaxSmallArrayBits, Name.c_str(), N.IndexWidth,
                             N.Width);
  }
  IdOf.assign(M.Nodes.size(), 0);
  ElementsOf.resize(M.Nodes.size());
  Indexes.resize(Log2_64(MaxSmallArrayBits) + 1);
  for (unsigned I = 0, E = M.Nodes.size(); I != E; ++I) {
    const Node &N = M.Nodes[I];
    if (!N.isValue())
      writeLine(N);
    else if (M.InCone[I])
      writeValue(I);
  }
  Expected<Model> Split = parseModel(Text);
  if (!Split)
    return Split.takeError();
  Result.M = std::move(*Split);
  return std::move(Result);
}

Expected<ScalarModel> norvex::mc::splitSmallArrays(const Model &M) {
  return Splitter(M).split();
}
