//===- Abstraction.cpp - Memories as tracked cells ------------------------===//
///
/// \file
/// Writes the abstraction (see Abstraction.h) as BTOR2 text and reads it
/// back, so that the reader checks what was written. The cells a bad
/// property needs are counted first, over the reads of its cone; then the
/// nodes of the cone are written in order, each read as the value of its
/// array term at its index, made once per term and index; the init and
/// next lines of the cells come last.
///
//===----------------------------------------------------------------------===//

#include "Abstraction.h"
#include "norvex/btor2/Writer.h"
#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/SmallVector.h"
#include "llvm/Support/raw_ostream.h"

using namespace llvm;
using namespace norvex::btor2;
using namespace norvex::mc;

namespace {

class Abstracter {
public:
  explicit Abstracter(const Model &M) : M(M), OS(Text), W(OS) {}

  Expected<MemoryAbstraction> run();

private:
  const Model &M;
  std::string Text;
  raw_string_ostream OS;
  ModelWriter W;
  MemoryAbstraction Result;
  /// Per node: the id of a bit-vector.
  std::vector<int> IdOf;
  /// Per array state position: its first cell and how many it has.
  std::vector<unsigned> FirstCell, NumCells;
  /// Per cell: the ids of its index and value states.
  std::vector<int> CellIndex, CellValue;
  /// The value of an array term at an index id, made once.
  DenseMap<std::pair<unsigned, int>, int> ValueAt;

  int operand(Operand O) const {
    return O.Negated ? -IdOf[O.Node] : IdOf[O.Node];
  }
  /// The array states that term \p Node is over, through writes and ites.
  void collectBases(unsigned Node, SmallVectorImpl<unsigned> &Bases) const;
  /// Counts the cells of each array and sets aside those of each bad
  /// property.
  void setAsideCells();
  int freshInput(unsigned Width);
  /// The value of array term \p Node at index \p Index (an id).
  int valueAt(unsigned Node, int Index);
  /// The value of \p N at \p Index, once those of its array operands are.
  int makeValueAt(const Node &N, int Index);
  void writeArrayState(const Node &N);
  void writeValue(unsigned I);
  void writeCellLines();
};

} // namespace

void Abstracter::collectBases(unsigned Root,
                              SmallVectorImpl<unsigned> &Bases) const {
  SmallVector<unsigned, 8> Stack{Root};
  DenseMap<unsigned, bool> Seen;
  while (!Stack.empty()) {
    unsigned I = Stack.pop_back_val();
    if (!Seen.try_emplace(I, true).second)
      continue;
    const Node &N = M.Nodes[I];
    switch (N.Kind) {
    case Op::State:
      Bases.push_back(I);
      break;
    case Op::Write:
      Stack.push_back(N.Args[0].Node);
      break;
    case Op::Ite:
      Stack.push_back(N.Args[1].Node);
      Stack.push_back(N.Args[2].Node);
      break;
    default:
      // An array input has no cells.
      break;
    }
  }
}

void Abstracter::setAsideCells() {
  unsigned NumStates = M.States.size();
  NumCells.assign(NumStates, 0);
  // Per bad property: each read of its cone and an array state it is over.
  std::vector<std::vector<std::pair<unsigned, unsigned>>> Taken;
  for (Operand B : M.Bads) {
    std::vector<unsigned> Count(NumStates, 0);
    std::vector<std::pair<unsigned, unsigned>> &Reads = Taken.emplace_back();
    SmallVector<unsigned, 32> Stack{B.Node};
    std::vector<bool> Seen(M.Nodes.size(), false);
    while (!Stack.empty()) {
      unsigned I = Stack.pop_back_val();
      if (Seen[I])
        continue;
      Seen[I] = true;
      const Node &N = M.Nodes[I];
      if (N.Kind == Op::Input || N.Kind == Op::State)
        continue;
      if (N.Kind == Op::Read) {
        SmallVector<unsigned, 4> Bases;
        collectBases(N.Args[0].Node, Bases);
        for (unsigned A : Bases) {
          Reads.push_back({I, M.Nodes[A].Position});
          ++Count[M.Nodes[A].Position];
        }
      }
      for (Operand O : N.Args)
        Stack.push_back(O.Node);
    }
    for (unsigned S = 0; S != NumStates; ++S)
      NumCells[S] = std::max(NumCells[S], Count[S]);
  }
  FirstCell.assign(NumStates, 0);
  for (unsigned S = 0; S != NumStates; ++S) {
    FirstCell[S] = Result.CellArrays.size();
    Result.CellArrays.insert(Result.CellArrays.end(), NumCells[S], S);
  }
  for (const auto &Reads : Taken) {
    std::vector<unsigned> Next(NumStates, 0);
    auto &Guards = Result.Guards.emplace_back();
    for (auto [Read, State] : Reads)
      Guards.push_back({FirstCell[State] + Next[State]++, Read});
  }
}

int Abstracter::freshInput(unsigned Width) {
  unsigned S = W.bitvecSort(Width);
  int Id = W.line();
  OS << "input " << S << '\n';
  return Id;
}

int Abstracter::valueAt(unsigned Root, int Index) {
  // Post-order over the term's writes and ites without recursion: a chain of
  // writes may be as long as the model.
  SmallVector<std::pair<unsigned, bool>, 16> Stack{{Root, false}};
  while (!Stack.empty()) {
    auto [I, Ready] = Stack.pop_back_val();
    if (ValueAt.count({I, Index}))
      continue;
    const Node &N = M.Nodes[I];
    bool HasTerms = N.Kind == Op::Write || N.Kind == Op::Ite;
    if (HasTerms && !Ready) {
      Stack.push_back({I, true});
      if (N.Kind == Op::Write) {
        Stack.push_back({N.Args[0].Node, false});
      } else {
        Stack.push_back({N.Args[2].Node, false});
        Stack.push_back({N.Args[1].Node, false});
      }
      continue;
    }
    ValueAt[{I, Index}] = makeValueAt(N, Index);
  }
  return ValueAt.find({Root, Index})->second;
}

int Abstracter::makeValueAt(const Node &N, int Index) {
  switch (N.Kind) {
  case Op::State: {
    int Value = freshInput(N.Width);
    unsigned S = N.Position;
    for (unsigned C = FirstCell[S] + NumCells[S]; C-- != FirstCell[S];)
      Value = W.apply(
          "ite", N.Width,
          {W.apply("eq", 1, {Index, CellIndex[C]}), CellValue[C], Value});
    return Value;
  }
  case Op::Write: {
    int Inner = ValueAt.find({N.Args[0].Node, Index})->second;
    int Hit = W.apply("eq", 1, {Index, operand(N.Args[1])});
    return W.apply("ite", N.Width, {Hit, operand(N.Args[2]), Inner});
  }
  case Op::Ite: {
    int Then = ValueAt.find({N.Args[1].Node, Index})->second;
    int Else = ValueAt.find({N.Args[2].Node, Index})->second;
    return W.apply("ite", N.Width, {operand(N.Args[0]), Then, Else});
  }
  default:
    // An array input: any value at every index.
    return freshInput(N.Width);
  }
}

void Abstracter::writeArrayState(const Node &N) {
  unsigned S = N.Position;
  for (unsigned C = FirstCell[S], E = C + NumCells[S]; C != E; ++C) {
    std::string Name =
        (N.Symbol.empty() ? "array" + std::to_string(N.Line) : N.Symbol) +
        ".cell" + std::to_string(C);
    unsigned IndexSort = W.bitvecSort(N.IndexWidth);
    CellIndex.push_back(W.line());
    OS << "state " << IndexSort << ' ' << Name << ".index\n";
    Result.States.push_back({MemoryAbstraction::Origin::CellIndex, C});
    unsigned ValueSort = W.bitvecSort(N.Width);
    CellValue.push_back(W.line());
    OS << "state " << ValueSort << ' ' << Name << ".value\n";
    Result.States.push_back({MemoryAbstraction::Origin::CellValue, C});
  }
}

void Abstracter::writeValue(unsigned I) {
  const Node &N = M.Nodes[I];
  if (N.Kind == Op::Input || N.Kind == Op::State) {
    if (N.isArray()) {
      if (N.Kind == Op::State)
        writeArrayState(N);
      return;
    }
    unsigned S = W.bitvecSort(N.Width);
    IdOf[I] = W.line();
    OS << getOpName(N.Kind) << ' ' << S;
    if (!N.Symbol.empty())
      OS << ' ' << N.Symbol;
    OS << '\n';
    if (N.Kind == Op::State)
      Result.States.push_back({MemoryAbstraction::Origin::State, N.Position});
    return;
  }
  if (N.isArray())
    return; // Writes and ites of arrays are read through valueAt.
  if (N.Kind == Op::Read) {
    IdOf[I] = valueAt(N.Args[0].Node, operand(N.Args[1]));
    return;
  }
  if ((N.Kind == Op::Eq || N.Kind == Op::Neq) &&
      M.Nodes[N.Args[0].Node].isArray()) {
    // Equal where a fresh bit says so and the sides agree at every cell.
    SmallVector<unsigned, 4> Bases;
    collectBases(N.Args[0].Node, Bases);
    collectBases(N.Args[1].Node, Bases);
    SmallVector<int, 8> Agree{freshInput(1)};
    for (unsigned A : Bases) {
      unsigned S = M.Nodes[A].Position;
      for (unsigned C = FirstCell[S], E = C + NumCells[S]; C != E; ++C)
        Agree.push_back(W.apply("eq", 1,
                                {valueAt(N.Args[0].Node, CellIndex[C]),
                                 valueAt(N.Args[1].Node, CellIndex[C])}));
    }
    int All = W.fold(/*And=*/true, Agree);
    IdOf[I] = N.Kind == Op::Eq ? All : -All;
    return;
  }
  IdOf[I] = W.copy(M, N, [this](Operand O) { return operand(O); });
}

void Abstracter::writeCellLines() {
  for (unsigned C = 0, E = Result.CellArrays.size(); C != E; ++C) {
    const StateInfo &S = M.States[Result.CellArrays[C]];
    const Node &A = M.Nodes[S.Node];
    unsigned IndexSort = W.bitvecSort(A.IndexWidth);
    unsigned ValueSort = W.bitvecSort(A.Width);
    W.line();
    OS << "next " << IndexSort << ' ' << CellIndex[C] << ' ' << CellIndex[C]
       << '\n';
    if (S.Init) {
      const Node &Init = M.Nodes[S.Init->Node];
      // An array input as init leaves the cell free.
      if (!Init.isArray() || Init.Kind != Op::Input) {
        int Value = Init.isArray() ? valueAt(S.Init->Node, CellIndex[C])
                                   : operand(*S.Init);
        W.line();
        OS << "init " << ValueSort << ' ' << CellValue[C] << ' ' << Value
           << '\n';
      }
    }
    if (S.Next) {
      int Value = valueAt(S.Next->Node, CellIndex[C]);
      W.line();
      OS << "next " << ValueSort << ' ' << CellValue[C] << ' ' << Value << '\n';
    }
  }
}

Expected<MemoryAbstraction> Abstracter::run() {
  setAsideCells();
  IdOf.assign(M.Nodes.size(), 0);
  for (unsigned I = 0, E = M.Nodes.size(); I != E; ++I)
    if (M.Nodes[I].isValue() && M.InCone[I])
      writeValue(I);
  writeCellLines();
  for (const StateInfo &S : M.States) {
    const Node &N = M.Nodes[S.Node];
    if (N.isArray() || !M.InCone[S.Node])
      continue;
    unsigned Sort = W.bitvecSort(N.Width);
    if (S.Init) {
      W.line();
      OS << "init " << Sort << ' ' << IdOf[S.Node] << ' ' << operand(*S.Init)
         << '\n';
    }
    if (S.Next) {
      W.line();
      OS << "next " << Sort << ' ' << IdOf[S.Node] << ' ' << operand(*S.Next)
         << '\n';
    }
  }
  for (Operand C : M.Constraints) {
    W.line();
    OS << "constraint " << operand(C) << '\n';
  }
  for (unsigned B = 0, E = M.Bads.size(); B != E; ++B) {
    SmallVector<int, 8> Holds{operand(M.Bads[B])};
    for (MemoryAbstraction::Guard G : Result.Guards[B]) {
      const Node &Read = M.Nodes[G.Read];
      Holds.push_back(
          W.apply("eq", 1, {operand(Read.Args[1]), CellIndex[G.Cell]}));
    }
    int Bad = W.fold(/*And=*/true, Holds);
    W.line();
    OS << "bad " << Bad;
    if (!M.BadNames[B].empty())
      OS << ' ' << M.BadNames[B];
    OS << '\n';
  }
  Expected<Model> Abstract = parseModel(Text);
  if (!Abstract)
    return Abstract.takeError();
  Result.M = std::move(*Abstract);
  return std::move(Result);
}

Expected<MemoryAbstraction> norvex::mc::abstractMemories(const Model &M) {
  return Abstracter(M).run();
}
