//===- BitModel.cpp - A model's transition system at bit level ------------===//
///
/// \file
/// Makes the words of one step (fresh words for inputs and every state),
/// then bit-blasts the words that the next-state functions, the inits, the
/// constraints and the bad properties reach, each once, over the cone of
/// influence alone.
///
//===----------------------------------------------------------------------===//

#include "BitModel.h"
#include "BitBlaster.h"
#include "SmallArrays.h"
#include "Words.h"
#include "llvm/ADT/DenseMap.h"

using namespace llvm;
using namespace norvex::btor2;
using namespace norvex::mc;

namespace {

class Builder {
public:
  /// With \p Cut, only \p M's cone of influence is made.
  Builder(const Model &M, BitModel &BM, bool Cut)
      : M(M), BM(BM), Cut(Cut), Blaster(BM.G) {}

  void build();

private:
  const Model &M;
  BitModel &BM;
  bool Cut;
  WordGraph Words;
  BitBlaster Blaster;
  std::vector<WordRef> Current;
  /// The bits of each word blasted so far, by word index, without negation.
  DenseMap<unsigned, Bits> Blasted;

  WordRef operandWord(Operand O) {
    WordRef W = Current[O.Node];
    return O.Negated ? Words.negate(W) : W;
  }
  Bits freshBits(unsigned Width, bool Latches) {
    Bits Out;
    for (unsigned I = 0; I != Width; ++I) {
      Out.push_back(BM.G.makeInput());
      if (!Latches)
        BM.Inputs.push_back(Out.back());
    }
    return Out;
  }
  Bits bitsOf(WordRef W);
  Bits bitsOf(Operand O) { return bitsOf(operandWord(O)); }
  void blastWord(unsigned Index);
};

} // namespace

void Builder::blastWord(unsigned Root) {
  std::vector<unsigned> Stack{Root};
  while (!Stack.empty()) {
    unsigned Index = Stack.back();
    if (Blasted.count(Index)) {
      Stack.pop_back();
      continue;
    }
    WordRef Ref = WordRef(Index) << 1;
    if (Words.isConstant(Ref)) {
      Blasted[Index] = BitBlaster::constant(Words.getValue(Ref));
      Stack.pop_back();
      continue;
    }
    const Node *Operator = Words.getOperator(Index);
    assert(Operator && "fresh words are blasted when they are made");
    bool Ready = true;
    for (WordRef A : Words.getArgs(Index))
      if (!Blasted.count(WordGraph::getIndex(A))) {
        Stack.push_back(WordGraph::getIndex(A));
        Ready = false;
      }
    if (!Ready)
      continue;
    Stack.pop_back();
    SmallVector<Bits, 3> Args;
    for (WordRef A : Words.getArgs(Index))
      Args.push_back(bitsOf(A));
    SmallVector<ArrayRef<AigLit>, 3> Refs(Args.begin(), Args.end());
    Blasted[Index] = Blaster.blast(*Operator, Refs);
  }
}

Bits Builder::bitsOf(WordRef W) {
  unsigned Index = WordGraph::getIndex(W);
  blastWord(Index);
  Bits Out = Blasted[Index];
  if (WordGraph::isNegated(W))
    for (AigLit &L : Out)
      L = Aig::negate(L);
  return Out;
}

void Builder::build() {
  Current.assign(M.Nodes.size(), 0);
  // The latches of each state with a next value, by state position.
  std::vector<Bits> StateBits(M.States.size());
  SmallVector<WordRef, 3> Args;
  for (unsigned I = 0, E = M.Nodes.size(); I != E; ++I) {
    const Node &N = M.Nodes[I];
    if (!N.isValue() || (Cut && !M.InCone[I]))
      continue;
    switch (N.Kind) {
    case Op::Input:
    case Op::State: {
      bool IsLatch =
          N.Kind == Op::State && M.States[N.Position].Next.has_value();
      Current[I] = Words.makeFresh(N.Width);
      Bits B = freshBits(N.Width, IsLatch);
      Blasted[WordGraph::getIndex(Current[I])] = B;
      if (IsLatch)
        StateBits[N.Position] = B;
      break;
    }
    case Op::Const:
    case Op::Constd:
    case Op::Consth:
    case Op::Zero:
    case Op::One:
    case Op::Ones:
      Current[I] = Words.makeConstant(N.Value);
      break;
    default:
      Args.clear();
      for (Operand O : N.Args)
        Args.push_back(operandWord(O));
      Current[I] = Words.make(N, Args);
      break;
    }
  }

  Aig &G = BM.G;
  // Equations that hold at step 0 only, each an edge.
  Bits InitEquations;
  for (unsigned P = 0, E = M.States.size(); P != E; ++P) {
    const StateInfo &S = M.States[P];
    if (Cut && !M.InCone[S.Node])
      continue;
    Bits Init = S.Init ? bitsOf(*S.Init) : Bits();
    if (!S.Next) {
      // A free state: its init, if any, holds at step 0 alone.
      Bits Value = bitsOf(Current[S.Node]);
      for (unsigned B = 0, W = Init.size(); B != W; ++B)
        InitEquations.push_back(G.makeXnor(Value[B], Init[B]));
      continue;
    }
    Bits Next = bitsOf(*S.Next);
    for (unsigned B = 0, W = Next.size(); B != W; ++B) {
      Reset R = Reset::Free;
      if (!Init.empty() && Aig::isConstant(Init[B]))
        R = Init[B] == Aig::True ? Reset::One : Reset::Zero;
      else if (!Init.empty())
        InitEquations.push_back(G.makeXnor(StateBits[P][B], Init[B]));
      BM.Latches.push_back({StateBits[P][B], Next[B], R, P, B});
    }
  }

  Bits Holds;
  for (Operand C : M.Constraints)
    Holds.push_back(bitsOf(C)[0]);
  AigLit Equations = G.makeAndAll(InitEquations);
  if (Equations != Aig::True) {
    AigLit First = G.makeInput();
    BM.FirstStep = BM.Latches.size();
    BM.Latches.push_back({First, Aig::False, Reset::One, BitModel::NoState, 0});
    Holds.push_back(G.makeOr(Aig::negate(First), Equations));
  }
  BM.Constraint = G.makeAndAll(Holds);
  for (Operand B : M.Bads)
    BM.Bads.push_back(bitsOf(B)[0]);
}

Expected<BitModel> norvex::mc::buildBitModel(const Model &M) {
  BitModel BM;
  if (!M.hasArrays()) {
    Builder(M, BM, /*Cut=*/true).build();
    return BM;
  }
  Expected<ScalarModel> Split = splitSmallArrays(M);
  if (!Split)
    return Split.takeError();
  // The split model holds the cone alone, every element of its arrays.
  Builder(Split->M, BM, /*Cut=*/false).build();
  // The latches of the split model's states are bits of M's states.
  for (BitModel::Latch &L : BM.Latches) {
    if (L.State == BitModel::NoState)
      continue;
    ScalarModel::Origin O = Split->States[L.State];
    L.State = O.State;
    L.Element = O.Element == ScalarModel::NoElement ? 0 : O.Element;
  }
  return BM;
}
