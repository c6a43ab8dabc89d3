//===- Aiger.cpp - Writes a model's bit-level system as AIGER 1.9 ---------===//
///
/// \file
/// The header is "M I L O A B C": no outputs, the bad properties as bad
/// states, the constraint as one invariant constraint. Inputs come first,
/// then the latches, then the AND gates in the cone of what is written, in
/// the graph's order, which is topological. A latch's reset is 0, 1, or the
/// latch itself when it starts free. The binary form encodes each gate as
/// two differences; the ASCII form lists it. Symbols name each input and
/// latch after its input or state, element (of an array) and bit.
///
//===----------------------------------------------------------------------===//

#include "Sat/BitModel.h"
#include "norvex/mc/Aiger.h"
#include "llvm/ADT/DenseMap.h"
#include "llvm/Support/raw_ostream.h"

using namespace llvm;
using namespace norvex::btor2;
using namespace norvex::mc;

namespace {

void writeNumber(raw_ostream &OS, unsigned X) {
  while (X & ~0x7fu) {
    OS << char((X & 0x7f) | 0x80);
    X >>= 7;
  }
  OS << char(X);
}

/// The name of a signal in a symbol table: its symbol if it is one token,
/// else its kind and id.
std::string nameOf(const Node &N) {
  bool Token = !N.Symbol.empty();
  for (char C : N.Symbol)
    Token &= C > ' ' && C < 127;
  if (Token)
    return N.Symbol;
  return (N.Kind == Op::Input ? "input" : "state") + std::to_string(N.Id);
}

} // namespace

Error norvex::mc::writeAiger(const Model &M, raw_ostream &OS, bool Binary) {
  Expected<BitModel> Built = buildBitModel(M);
  if (!Built)
    return Built.takeError();
  const BitModel &BM = *Built;
  const Aig &G = BM.G;

  // The new variable of each graph node in the cone.
  std::vector<unsigned> Var(G.getNumNodes(), 0);
  unsigned Next = 1;
  for (AigLit L : BM.Inputs)
    Var[Aig::getVar(L)] = Next++;
  for (const BitModel::Latch &L : BM.Latches)
    Var[Aig::getVar(L.Current)] = Next++;
  std::vector<bool> Needed(G.getNumNodes(), false);
  std::vector<unsigned> Stack;
  auto Need = [&](AigLit L) { Stack.push_back(Aig::getVar(L)); };
  for (const BitModel::Latch &L : BM.Latches)
    Need(L.Next);
  Need(BM.Constraint);
  for (AigLit B : BM.Bads)
    Need(B);
  while (!Stack.empty()) {
    unsigned V = Stack.back();
    Stack.pop_back();
    if (Needed[V])
      continue;
    Needed[V] = true;
    if (V && !G.isInput(V)) {
      Stack.push_back(Aig::getVar(G.getLeft(V)));
      Stack.push_back(Aig::getVar(G.getRight(V)));
    }
  }
  std::vector<unsigned> Ands;
  for (unsigned V = 1, E = G.getNumNodes(); V != E; ++V)
    if (Needed[V] && !G.isInput(V)) {
      Var[V] = Next++;
      Ands.push_back(V);
    }
  auto LitOf = [&](AigLit L) {
    return 2 * Var[Aig::getVar(L)] + (Aig::isNegated(L) ? 1 : 0);
  };

  unsigned NumInputs = BM.Inputs.size(), NumLatches = BM.Latches.size();
  bool HasConstraint = BM.Constraint != Aig::True;
  OS << (Binary ? "aig " : "aag ") << Next - 1 << ' ' << NumInputs << ' '
     << NumLatches << " 0 " << Ands.size() << ' ' << BM.Bads.size() << ' '
     << (HasConstraint ? 1 : 0) << '\n';
  if (!Binary)
    for (AigLit L : BM.Inputs)
      OS << LitOf(L) << '\n';
  for (const BitModel::Latch &L : BM.Latches) {
    if (!Binary)
      OS << LitOf(L.Current) << ' ';
    OS << LitOf(L.Next);
    switch (L.Reset) {
    case Reset::Zero:
      break;
    case Reset::One:
      OS << " 1";
      break;
    case Reset::Free:
      OS << ' ' << LitOf(L.Current);
      break;
    }
    OS << '\n';
  }
  for (AigLit B : BM.Bads)
    OS << LitOf(B) << '\n';
  if (HasConstraint)
    OS << LitOf(BM.Constraint) << '\n';
  for (unsigned V : Ands) {
    unsigned Lhs = 2 * Var[V];
    unsigned A = LitOf(G.getLeft(V)), B = LitOf(G.getRight(V));
    if (A < B)
      std::swap(A, B);
    if (!Binary) {
      OS << Lhs << ' ' << A << ' ' << B << '\n';
      continue;
    }
    writeNumber(OS, Lhs - A);
    writeNumber(OS, A - B);
  }

  // Symbols: the inputs (graph inputs of inputs and of free states) in the
  // order they were made, which follows the nodes.
  unsigned InputIndex = 0;
  for (auto [Index, N] : enumerate(M.Nodes)) {
    bool Free = N.Kind == Op::State && !M.States[N.Position].Next;
    if ((N.Kind != Op::Input && !Free) || !M.InCone[Index])
      continue;
    // An array's inputs are its elements' bits, element by element.
    uint64_t Elements = N.isArray() ? uint64_t(1) << N.IndexWidth : 1;
    for (uint64_t K = 0; K != Elements; ++K)
      for (unsigned B = 0; B != N.Width; ++B) {
        OS << 'i' << InputIndex++ << ' ' << nameOf(N);
        if (N.isArray())
          OS << '[' << K << ']';
        OS << '[' << B << "]\n";
      }
  }
  for (unsigned I = 0; I != NumLatches; ++I) {
    const BitModel::Latch &L = BM.Latches[I];
    OS << 'l' << I << ' ';
    if (L.State == BitModel::NoState)
      OS << "first-step\n";
    else {
      const Node &N = M.Nodes[M.States[L.State].Node];
      OS << nameOf(N);
      if (N.isArray())
        OS << '[' << L.Element << ']';
      OS << '[' << L.Bit << "]\n";
    }
  }
  for (unsigned I = 0, E = BM.Bads.size(); I != E; ++I)
    OS << 'b' << I << " b" << I << '\n';
  OS << "c\nwritten by btor2-bmc from a BTOR2 model\n";
  return Error::success();
}
