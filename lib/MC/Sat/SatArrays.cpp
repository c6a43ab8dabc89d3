//===- SatArrays.cpp - Arrays eliminated by the bit-level backend --------===//
///
/// \file
/// An array at a frame is a term over the arrays it starts from; a read
/// walks the writes that reach it down to a constant array or a base, where
/// it is fresh bits. Reads of one base at equal indices, and equalities of
/// arrays compared on demand, are made to agree by lemmas each time a model
/// breaks them, and the solve is repeated (see SatBackend.cpp).
///
//===----------------------------------------------------------------------===//

#include "SatBackend.h"
#include "llvm/ADT/STLExtras.h"
#include "llvm/Support/CommandLine.h"
#include <cassert>
#include <optional>

using namespace llvm;
using namespace norvex::btor2;
using namespace norvex::mc;
using namespace norvex::mc::sat;

cl::opt<bool> norvex::mc::sat::LazyReads(
    "sat-array-lazy", cl::Hidden, cl::init(true),
    cl::desc("Make reads of an array at equal indices "
             "equal once a model breaks it, rather than "
             "as the reads are made (default on)"));
cl::opt<bool> norvex::mc::sat::LazyWrites(
    "sat-array-lazy-writes", cl::Hidden, cl::init(true),
    cl::desc("Make a read of a write or an ite through the terms below it "
             "once a model breaks it, rather than as the read is made "
             "(default on)"));
cl::opt<unsigned> MaxExpandedIndexWidth(
    "sat-array-expand-width", cl::Hidden, cl::init(8),
    cl::desc("Widest index of an equality of arrays that may compare every "
             "cell rather than the cells a model finds apart (default 8)"));
cl::opt<uint64_t> MaxExpandedBits(
    "sat-array-expand-bits", cl::Hidden, cl::init(256),
    cl::desc("Largest number of cells times element bits of an equality of "
             "arrays that compares every cell (default 256)"));
cl::opt<unsigned> MaxCellIndexWidth(
    "sat-array-cell-width", cl::Hidden, cl::init(8),
    cl::desc("Widest index of an equality of arrays compared on demand "
             "that is made to hold at a cell where a model finds the arrays "
             "apart, named or not, rather than through the element of the "
             "cells that no read or write names (default 8)"));

cl::opt<unsigned> MaxCellsIndexWidth(
    "sat-array-cells-width", cl::Hidden, cl::init(5),
    cl::desc("Widest index of an array read through the bits of every cell "
             "rather than through the writes that reach the read "
             "(default 5)"));
cl::opt<uint64_t> MaxCellsBits(
    "sat-array-cells-bits", cl::Hidden, cl::init(4096),
    cl::desc("Largest number of cells times element bits of an array read "
             "through the bits of every cell (default 4096)"));

bool SatBackend::hasCells(unsigned IndexWidth, unsigned ElementWidth) {
  return IndexWidth <= MaxCellsIndexWidth &&
         (uint64_t(1) << IndexWidth) * ElementWidth <= MaxCellsBits;
}

/// Whether ite term \p T chooses between a write and the very term it
/// writes to; sets \p Write to the write and \p Chosen to whether the
/// condition holds where the write is chosen.
static bool isGuardedWrite(ArrayRef<ArrayTerm> Terms, const ArrayTerm &T,
                           unsigned &Write, bool &Chosen) {
  if (T.Kind != ArrayTerm::Ite)
    return false;
  for (auto [Arm, Other, Then] :
       {std::tuple(T.Left, T.Right, true), std::tuple(T.Right, T.Left, false)})
    if (Terms[Arm].Kind == ArrayTerm::Write && Terms[Arm].Left == Other) {
      Write = Arm;
      Chosen = Then;
      return true;
    }
  return false;
}

void SatBackend::makeCells(unsigned Root) {
  // Without recursion: a term's chain of writes is as long as the
  // unrolling. Blasting a term's own words may make the cells of other
  // terms, through a call of its own.
  SmallVector<unsigned, 16> Stack{Root};
  while (!Stack.empty()) {
    unsigned Term = Stack.back();
    if (!Terms[Term].Cells.empty()) {
      Stack.pop_back();
      continue;
    }
    // An ite between a write and the term it writes to is a write under a
    // condition: its cells need not those of the write.
    unsigned Write = 0;
    bool Chosen = false;
    bool Guarded = isGuardedWrite(Terms, Terms[Term], Write, Chosen);
    ArrayTerm::KindType Kind = Terms[Term].Kind;
    if (Kind == ArrayTerm::Write || Kind == ArrayTerm::Ite) {
      SmallVector<unsigned, 2> Inner;
      if (Guarded)
        Inner.push_back(Terms[Write].Left);
      else if (Kind == ArrayTerm::Ite)
        Inner.append({Terms[Term].Left, Terms[Term].Right});
      else
        Inner.push_back(Terms[Term].Left);
      bool Ready = true;
      for (unsigned I : Inner) {
        if (Terms[I].Cells.empty()) {
          Stack.push_back(I);
          Ready = false;
        }
      }
      if (!Ready)
        continue;
      blastTerm(Term);
      if (Guarded)
        blastTerm(Write);
    }
    Stack.pop_back();
    const ArrayTerm &T = Terms[Term];
    unsigned NumCells = 1u << T.IndexWidth;
    std::vector<Bits> Cells;
    Cells.reserve(NumCells);
    for (unsigned Cell = 0; Cell != NumCells; ++Cell) {
      Bits Element;
      auto WriteCell = [&](const ArrayTerm &W, AigLit Enable) {
        Bits Index = BitBlaster::constant(APInt(W.IndexWidth, Cell));
        AigLit Hit = G.makeAnd(Enable, equalBits(W.Index, Index));
        const Bits &Old = Terms[W.Left].Cells[Cell];
        for (unsigned I = 0, E = Old.size(); I != E; ++I)
          Element.push_back(G.makeIte(Hit, W.Element[I], Old[I]));
      };
      switch (T.Kind) {
      case ArrayTerm::Base:
        for (unsigned I = 0; I != T.ElementWidth; ++I)
          Element.push_back(G.makeInput());
        break;
      case ArrayTerm::Constant:
        Element = T.Element;
        break;
      case ArrayTerm::Write:
        WriteCell(T, Aig::True);
        break;
      case ArrayTerm::Ite: {
        if (Guarded) {
          WriteCell(Terms[Write], Aig::negateIf(T.Condition, !Chosen));
          break;
        }
        const Bits &Then = Terms[T.Left].Cells[Cell];
        const Bits &Else = Terms[T.Right].Cells[Cell];
        for (unsigned I = 0, E = Then.size(); I != E; ++I)
          Element.push_back(G.makeIte(T.Condition, Then[I], Else[I]));
        break;
      }
      }
      Cells.push_back(std::move(Element));
    }
    Terms[Term].Cells = std::move(Cells);
  }
}

Bits SatBackend::readCells(unsigned Term, const Bits &Index) {
  makeCells(Term);
  // A tree of multiplexers, the lowest index bit first.
  std::vector<Bits> Level = Terms[Term].Cells;
  for (AigLit Bit : Index) {
    std::vector<Bits> Next;
    for (unsigned Cell = 0, E = Level.size(); Cell != E; Cell += 2) {
      Bits Element;
      for (unsigned I = 0, W = Level[Cell].size(); I != W; ++I)
        Element.push_back(G.makeIte(Bit, Level[Cell + 1][I], Level[Cell][I]));
      Next.push_back(std::move(Element));
    }
    Level = std::move(Next);
  }
  return Level.front();
}

WordRef SatBackend::queryWord(unsigned Width, ArrayQuery Q) {
  WordRef W = Words.makeFresh(Width);
  ArrayQueries[WordGraph::getIndex(W)] = Q;
  return W;
}

Bits SatBackend::blastQuery(const ArrayQuery &Q) {
  if (Q.IsRead)
    return readLater(Q.A, bitsOf(Q.Index));
  AigLit Same = equalArrays(Q.IndexWidth, Q.A, Q.B);
  return Bits{Q.Negated ? Aig::negate(Same) : Same};
}

void SatBackend::blastTerm(unsigned Term) {
  if (Terms[Term].Blasted)
    return;
  // Blasting may read other terms, but never adds one.
  if (Terms[Term].Kind == ArrayTerm::Write) {
    Bits Index = bitsOf(Terms[Term].IndexWord);
    Bits Element = bitsOf(Terms[Term].ElementWord);
    Terms[Term].Index = std::move(Index);
    Terms[Term].Element = std::move(Element);
  } else {
    AigLit C = bitsOf(Terms[Term].ConditionWord)[0];
    Terms[Term].Condition = C;
  }
  Terms[Term].Blasted = true;
}

void SatBackend::blastTerms(unsigned Root) {
  SmallVector<unsigned, 16> Stack{Root};
  while (!Stack.empty()) {
    unsigned Term = Stack.pop_back_val();
    blastTerm(Term);
    const ArrayTerm &T = Terms[Term];
    if (T.Kind == ArrayTerm::Write || T.Kind == ArrayTerm::Ite)
      Stack.push_back(T.Left);
    if (T.Kind == ArrayTerm::Ite)
      Stack.push_back(T.Right);
  }
}

unsigned SatBackend::addTerm(ArrayTerm T) {
  Terms.push_back(std::move(T));
  return Terms.size() - 1;
}

unsigned SatBackend::freshBase(unsigned Node) {
  return addTerm(ArrayTerm(ArrayTerm::Base, M.Nodes[Node]));
}

AigLit SatBackend::equalBits(ArrayRef<AigLit> A, ArrayRef<AigLit> B) {
  Bits Same;
  for (unsigned I = 0, E = A.size(); I != E; ++I)
    Same.push_back(G.makeXnor(A[I], B[I]));
  return G.makeAndAll(Same);
}

Bits SatBackend::readBase(unsigned Term, const Bits &Index) {
  for (const auto &[Other, Element] : Terms[Term].Reads)
    if (Other == Index)
      return Element;
  Bits Element;
  for (unsigned I = 0; I != Terms[Term].ElementWidth; ++I)
    Element.push_back(G.makeInput());
  if (!LazyReads)
    for (const auto &[Other, OtherElement] : Terms[Term].Reads)
      Lemmas.push_back(G.makeOr(Aig::negate(equalBits(Index, Other)),
                                equalBits(Element, OtherElement)));
  Terms[Term].Reads.emplace_back(Index, Element);
  return Element;
}

/// Whether \p T is a write or an ite, whose reads may be pending.
static bool isComposite(const ArrayTerm &T) {
  return T.Kind == ArrayTerm::Write || T.Kind == ArrayTerm::Ite;
}

Bits SatBackend::readLater(unsigned Term, const Bits &Index) {
  const ArrayTerm &T = Terms[Term];
  if (!DeferWrites || !isComposite(T) || !T.Cells.empty())
    return read(Term, Index);
  auto [It, New] =
      PendingReadOf.try_emplace({Term, Index}, unsigned(PendingReads.size()));
  if (!New)
    return PendingReads[It->second].Element;
  Bits Element;
  for (unsigned I = 0; I != Terms[Term].ElementWidth; ++I)
    Element.push_back(G.makeInput());
  PendingReads.push_back({Term, Index, Element});
  return Element;
}

void SatBackend::makePendingRead(unsigned Read) {
  PendingReads[Read].Made = true;
  unsigned Term = PendingReads[Read].Term;
  Bits Index = PendingReads[Read].Index;
  Bits Element = PendingReads[Read].Element;
  // An array of few cells is read through its cells, which every later
  // read of the term shares.
  if (hasCells(Terms[Term].IndexWidth, Terms[Term].ElementWidth)) {
    Lemmas.push_back(equalBits(Element, readCells(Term, Index)));
    return;
  }
  APInt At = valueOf(Index);
  // The terms down the arms that the model chooses, to the write that it
  // finds the element at, each a choice whose other arm is the write's
  // element or a read of the ite's other arm; below them, a read of what
  // is left.
  struct Choice {
    AigLit Condition;
    Bits Other;
    bool PathIfTrue;
  };
  SmallVector<Choice, 8> Path;
  Bits Value;
  while (true) {
    const ArrayTerm &T = Terms[Term];
    auto Pending = PendingReadOf.find({Term, Index});
    if (!isComposite(T) || !T.Cells.empty() ||
        (!Path.empty() && Pending != PendingReadOf.end())) {
      Value = readLater(Term, Index);
      break;
    }
    blastTerm(Term);
    unsigned Write = Term;
    bool Chosen = true;
    if (isGuardedWrite(Terms, Terms[Term], Write, Chosen) ||
        Terms[Term].Kind == ArrayTerm::Write) {
      // A read of a write, or of an ite between a write and the term it
      // writes to: the element where the write hits, the term below
      // elsewhere.
      AigLit Enable = Aig::True;
      bool Enabled = true;
      if (Write != Term) {
        blastTerm(Write);
        Enable = Aig::negateIf(Terms[Term].Condition, !Chosen);
        Enabled = wordValue(Terms[Term].ConditionWord).isOne() == Chosen;
      }
      const ArrayTerm &W = Terms[Write];
      Path.push_back({G.makeAnd(Enable, equalBits(W.Index, Index)), W.Element,
                      /*PathIfTrue=*/false});
      Term = W.Left;
      if (Enabled && wordValue(W.IndexWord) == At) {
        Value = readLater(Term, Index);
        break;
      }
      continue;
    }
    bool Then = wordValue(Terms[Term].ConditionWord).isOne();
    unsigned Left = Terms[Term].Left, Right = Terms[Term].Right;
    AigLit C = Terms[Term].Condition;
    Path.push_back({C, readLater(Then ? Right : Left, Index), Then});
    Term = Then ? Left : Right;
  }
  for (const Choice &Step : reverse(Path))
    for (unsigned I = 0, E = Value.size(); I != E; ++I)
      Value[I] = Step.PathIfTrue
                     ? G.makeIte(Step.Condition, Value[I], Step.Other[I])
                     : G.makeIte(Step.Condition, Step.Other[I], Value[I]);
  Lemmas.push_back(equalBits(Element, Value));
}

void SatBackend::readThroughCells() {
  for (unsigned Read = 0, E = PendingReads.size(); Read != E; ++Read)
    if (!PendingReads[Read].Made &&
        !Terms[PendingReads[Read].Term].Cells.empty())
      makePendingRead(Read);
}

bool SatBackend::refineWrites() {
  bool Refined = false;
  for (unsigned Read = 0, E = PendingReads.size(); Read != E; ++Read) {
    const PendingRead &P = PendingReads[Read];
    // A read made since the model waits for the next one.
    if (P.Made || Aig::getVar(P.Element.front()) >= NodesAtModel)
      continue;
    APInt At = valueOf(P.Index);
    if (termValue(P.Term).read(At) == valueOf(P.Element))
      continue;
    Refined = true;
    makePendingRead(Read);
  }
  return Refined;
}

Bits SatBackend::read(unsigned Term, const Bits &Index) {
  if (hasCells(Terms[Term].IndexWidth, Terms[Term].ElementWidth))
    return readCells(Term, Index);
  auto Key = std::make_pair(Term, Index);
  auto Cached = ReadCache.find(Key);
  if (Cached != ReadCache.end())
    return Cached->second;
  // The writes from the outermost in, down to a term that is no write.
  SmallVector<unsigned, 8> Writes;
  unsigned Inner = Term;
  while (Terms[Inner].Kind == ArrayTerm::Write &&
         !ReadCache.count({Inner, Index})) {
    blastTerm(Inner);
    Writes.push_back(Inner);
    Inner = Terms[Inner].Left;
  }
  Bits Value;
  auto InnerCached = ReadCache.find({Inner, Index});
  if (InnerCached != ReadCache.end()) {
    Value = InnerCached->second;
  } else {
    const ArrayTerm &T = Terms[Inner];
    switch (T.Kind) {
    case ArrayTerm::Constant:
      Value = T.Element;
      break;
    case ArrayTerm::Ite: {
      blastTerm(Inner);
      AigLit C = Terms[Inner].Condition;
      unsigned Left = T.Left, Right = T.Right;
      Bits Then = read(Left, Index), Else = read(Right, Index);
      for (unsigned I = 0, E = Then.size(); I != E; ++I)
        Value.push_back(G.makeIte(C, Then[I], Else[I]));
      break;
    }
    case ArrayTerm::Base:
      Value = readBase(Inner, Index);
      break;
    case ArrayTerm::Write:
      llvm_unreachable("writes were walked");
    }
    ReadCache[{Inner, Index}] = Value;
  }
  for (unsigned W : reverse(Writes)) {
    const ArrayTerm &T = Terms[W];
    AigLit Hit = equalBits(T.Index, Index);
    for (unsigned I = 0, E = Value.size(); I != E; ++I)
      Value[I] = G.makeIte(Hit, T.Element[I], Value[I]);
    ReadCache[{W, Index}] = Value;
  }
  return Value;
}

void SatBackend::blastArrayNode(unsigned Index) {
  const Node &N = M.Nodes[Index];
  auto Term = [&](unsigned I) { return CurrentArray[N.Args[I].Node]; };
  switch (N.Kind) {
  case Op::Read: {
    ArrayQuery Q{/*IsRead=*/true, Term(0)};
    Q.Index = operandWord(N.Args[1]);
    Current[Index] = queryWord(N.Width, Q);
    return;
  }
  case Op::Write: {
    WordRef IndexWord = operandWord(N.Args[1]);
    WordRef ElementWord = operandWord(N.Args[2]);
    auto [It, New] = SharedTerms.try_emplace(
        std::make_tuple(unsigned(Op::Write), Term(0), IndexWord, ElementWord),
        0);
    if (New) {
      ArrayTerm T(ArrayTerm::Write, N, Term(0));
      T.IndexWord = IndexWord;
      T.ElementWord = ElementWord;
      T.Blasted = false;
      It->second = addTerm(std::move(T));
    }
    CurrentArray[Index] = It->second;
    return;
  }
  case Op::Ite: {
    WordRef C = operandWord(N.Args[0]);
    if (Words.isConstant(C)) {
      CurrentArray[Index] = Term(Words.getValue(C).isOne() ? 1 : 2);
      return;
    }
    if (Term(1) == Term(2)) {
      CurrentArray[Index] = Term(1);
      return;
    }
    auto [It, New] = SharedTerms.try_emplace(
        std::make_tuple(unsigned(Op::Ite), Term(1), Term(2), C), 0);
    if (New) {
      ArrayTerm T(ArrayTerm::Ite, N, Term(1), Term(2));
      T.ConditionWord = C;
      T.Blasted = false;
      It->second = addTerm(std::move(T));
    }
    CurrentArray[Index] = It->second;
    return;
  }
  case Op::Eq:
  case Op::Neq: {
    // One term is equal to itself, whatever its cells.
    if (Term(0) == Term(1)) {
      Current[Index] = Words.makeConstant(APInt(1, N.Kind == Op::Eq));
      return;
    }
    ArrayQuery Q{/*IsRead=*/false, Term(0), Term(1)};
    Q.IndexWidth = M.Nodes[N.Args[0].Node].IndexWidth;
    Q.Negated = N.Kind == Op::Neq;
    Current[Index] = queryWord(1, Q);
    return;
  }
  default:
    llvm_unreachable("not an array operator");
  }
}

AigLit SatBackend::equalArrays(unsigned IndexWidth, unsigned A, unsigned B) {
  if (A == B)
    return Aig::True;
  if (hasCells(IndexWidth, Terms[A].ElementWidth)) {
    makeCells(A);
    makeCells(B);
    Bits Same;
    for (unsigned Cell = 0, E = Terms[A].Cells.size(); Cell != E; ++Cell)
      Same.push_back(equalBits(Terms[A].Cells[Cell], Terms[B].Cells[Cell]));
    return G.makeAndAll(Same);
  }
  if (IndexWidth > MaxExpandedIndexWidth ||
      (uint64_t(1) << IndexWidth) * Terms[A].ElementWidth > MaxExpandedBits) {
    // A literal of its own: where it is false, the arrays differ at a free
    // index; where it is true, refineComparisons makes them agree wherever
    // a model finds them apart.
    AigLit Equal = G.makeInput();
    Bits Witness;
    for (unsigned I = 0; I != IndexWidth; ++I)
      Witness.push_back(G.makeInput());
    Lemmas.push_back(G.makeOr(
        Equal, Aig::negate(equalBits(read(A, Witness), read(B, Witness)))));
    Comparisons.push_back({Equal, A, B, IndexWidth});
    return Equal;
  }
  // Few cells of few bits: comparing every cell costs less than the solves
  // that refine a literal.
  Bits Same;
  for (uint64_t I = 0, E = uint64_t(1) << IndexWidth; I != E; ++I) {
    Bits Index = BitBlaster::constant(APInt(IndexWidth, I));
    Same.push_back(equalBits(read(A, Index), read(B, Index)));
  }
  return G.makeAndAll(Same);
}

unsigned SatBackend::initTerm(const StateInfo &S) {
  if (M.Nodes[S.Init->Node].isArray())
    return CurrentArray[S.Init->Node];
  ArrayTerm T(ArrayTerm::Constant, M.Nodes[S.Node]);
  T.ElementWord = operandWord(*S.Init);
  T.Element = bitsOf(T.ElementWord);
  return addTerm(std::move(T));
}

Bits SatBackend::restOf(unsigned Term) {
  ArrayTerm &T = Terms[Term];
  switch (T.Kind) {
  case ArrayTerm::Base:
    if (T.Rest.empty())
      for (unsigned I = 0; I != T.ElementWidth; ++I)
        T.Rest.push_back(G.makeInput());
    return T.Rest;
  case ArrayTerm::Constant:
    return T.Element;
  case ArrayTerm::Write:
    return restOf(T.Left);
  case ArrayTerm::Ite: {
    blastTerm(Term);
    AigLit C = Terms[Term].Condition;
    unsigned Left = T.Left, Right = T.Right;
    Bits Then = restOf(Left), Else = restOf(Right), Out;
    for (unsigned I = 0, E = Then.size(); I != E; ++I)
      Out.push_back(G.makeIte(C, Then[I], Else[I]));
    return Out;
  }
  }
  llvm_unreachable("not an array term");
}

bool SatBackend::restIsNamed() const {
  for (unsigned Width : RestWidths) {
    if (Width >= 32)
      continue;
    // Every write of a compared term was blasted before the solve; one
    // whose bits were never made is on no compared term.
    std::set<Bits> Indices;
    for (const ArrayTerm &T : Terms)
      if (T.Kind == ArrayTerm::Write && T.Blasted)
        Indices.insert(T.Index);
    uint64_t Named =
        count_if(Indices, [&](const Bits &B) { return B.size() == Width; });
    if (Named >= (uint64_t(1) << Width))
      return true;
  }
  return false;
}

bool SatBackend::refineComparisons() {
  if (Comparisons.empty())
    return false;
  // Every term compared was blasted before the solve, so the values below
  // are those of the model, and every index where they differ is named.
  // The index bits of every read and write, by their value in the model.
  std::map<std::pair<unsigned, APInt>, Bits,
           bool (*)(const std::pair<unsigned, APInt> &,
                    const std::pair<unsigned, APInt> &)>
      Named([](const std::pair<unsigned, APInt> &X,
               const std::pair<unsigned, APInt> &Y) {
        return X.first != Y.first ? X.first < Y.first : X.second.ult(Y.second);
      });
  auto Name = [&](const Bits &Index) {
    Named.try_emplace({Index.size(), valueOf(Index)}, Index);
  };
  for (const ArrayTerm &T : Terms) {
    if (T.Kind == ArrayTerm::Write && T.Blasted)
      Name(T.Index);
    for (const auto &Read : T.Reads)
      Name(Read.first);
  }
  bool Refined = false;
  for (unsigned I = 0; I != Comparisons.size(); ++I) {
    Comparison C = Comparisons[I];
    if (!(Aig::valueOf(C.Equal, Simulated) & 1))
      continue;
    const ArrayValue &A = termValue(C.A), &B = termValue(C.B);
    if (A == B)
      continue;
    Refined = true;
    std::optional<APInt> Apart;
    for (const ArrayValue *V : {&A, &B})
      for (const auto &Cell : V->getCells())
        if (!Apart && A.read(Cell.first) != B.read(Cell.first))
          Apart = Cell.first;
    // With narrow indices, a cell that no read or write names where the
    // arrays differ: a read at that constant index makes it named.
    if (!Apart && C.IndexWidth <= MaxCellIndexWidth)
      for (uint64_t Cell = 0, E = uint64_t(1) << C.IndexWidth;
           !Apart && Cell != E; ++Cell)
        if (A.read(APInt(C.IndexWidth, Cell)) !=
            B.read(APInt(C.IndexWidth, Cell)))
          Apart = APInt(C.IndexWidth, Cell);
    if (!Apart) {
      RestWidths.insert(C.IndexWidth);
      Lemmas.push_back(
          G.makeOr(Aig::negate(C.Equal), equalBits(restOf(C.A), restOf(C.B))));
      continue;
    }
    auto Found = Named.find({C.IndexWidth, *Apart});
    Bits Index =
        Found != Named.end() ? Found->second : BitBlaster::constant(*Apart);
    Lemmas.push_back(G.makeOr(Aig::negate(C.Equal),
                              equalBits(read(C.A, Index), read(C.B, Index))));
  }
  return Refined;
}

void SatBackend::blastComparedTerms() {
  // Blasting may add equalities of arrays.
  for (unsigned I = 0; I != Comparisons.size(); ++I) {
    unsigned A = Comparisons[I].A, B = Comparisons[I].B;
    blastTerms(A);
    blastTerms(B);
  }
}

bool SatBackend::refineReads() {
  simulate();
  bool Refined = false;
  for (const ArrayTerm &T : Terms) {
    if (T.Kind != ArrayTerm::Base)
      continue;
    std::map<APInt, unsigned, ArrayValue::IndexLess> First;
    for (unsigned I = 0, E = T.Reads.size(); I != E; ++I) {
      auto [It, New] = First.try_emplace(valueOf(T.Reads[I].first), I);
      if (New)
        continue;
      const auto &[Index, Element] = T.Reads[I];
      const auto &[OtherIndex, OtherElement] = T.Reads[It->second];
      if (valueOf(Element) == valueOf(OtherElement))
        continue;
      Lemmas.push_back(G.makeOr(Aig::negate(equalBits(Index, OtherIndex)),
                                equalBits(Element, OtherElement)));
      Refined = true;
    }
  }
  return Refined;
}
