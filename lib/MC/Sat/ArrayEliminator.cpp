//===- ArrayEliminator.cpp - Arrays as terms over fresh bits -------------===//
///
/// \file
/// The terms of a frame's arrays, the reads through writes and through
/// cells, the pending reads, and the equalities of arrays (see
/// ArrayEliminator.h); ArrayRefinement.cpp adds the lemmas that models
/// break.
///
//===----------------------------------------------------------------------===//

#include "ArrayEliminator.h"
#include "RunValues.h"
#include "llvm/ADT/STLExtras.h"
#include <cassert>
#include <optional>

using namespace llvm;
using namespace norvex::btor2;
using namespace norvex::mc;
using namespace norvex::mc::sat;

ArrayEliminator::ArrayEliminator(const Model &M, Start From,
                                 const SatArrayOptions &Opts, WordGraph &Words,
                                 Aig &G, Host &H, RunValues &Values,
                                 std::vector<AigLit> &Lemmas)
    : M(M), Words(Words), G(G), H(H), Values(Values), Lemmas(Lemmas),
      Opts(Opts), LazyReads(Opts.LazyReads),
      DeferWrites(Opts.LazyWrites && From == Start::Init),
      Current(M.Nodes.size(), 0) {}

bool ArrayEliminator::hasCells(unsigned IndexWidth,
                               unsigned ElementWidth) const {
  return IndexWidth <= Opts.MaxCellsIndexWidth &&
         (uint64_t(1) << IndexWidth) * ElementWidth <= Opts.MaxCellsBits;
}

bool ArrayEliminator::isGuardedWrite(ArrayRef<ArrayTerm> Terms,
                                     const ArrayTerm &T, unsigned &Write,
                                     bool &Chosen) {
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

void ArrayEliminator::makeCells(unsigned Root) {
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

Bits ArrayEliminator::readCells(unsigned Term, const Bits &Index) {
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

WordRef ArrayEliminator::queryWord(unsigned Width, ArrayQuery Q) {
  WordRef W = Words.makeFresh(Width);
  Queries[WordGraph::getIndex(W)] = Q;
  return W;
}

Bits ArrayEliminator::blastQuery(const ArrayQuery &Q) {
  if (Q.IsRead)
    return readLater(Q.A, H.bitsOf(Q.Index));
  AigLit Same = equalArrays(Q.IndexWidth, Q.A, Q.B);
  return Bits{Q.Negated ? Aig::negate(Same) : Same};
}

void ArrayEliminator::blastTerm(unsigned Term) {
  if (Terms[Term].Blasted)
    return;
  // Blasting may read other terms, but never adds one.
  if (Terms[Term].Kind == ArrayTerm::Write) {
    Bits Index = H.bitsOf(Terms[Term].IndexWord);
    Bits Element = H.bitsOf(Terms[Term].ElementWord);
    Terms[Term].Index = std::move(Index);
    Terms[Term].Element = std::move(Element);
  } else {
    AigLit C = H.bitsOf(Terms[Term].ConditionWord)[0];
    Terms[Term].Condition = C;
  }
  Terms[Term].Blasted = true;
}

void ArrayEliminator::blastTerms(unsigned Root) {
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

unsigned ArrayEliminator::addTerm(ArrayTerm T) {
  Terms.push_back(std::move(T));
  return Terms.size() - 1;
}

unsigned ArrayEliminator::freshBase(unsigned Node) {
  return addTerm(ArrayTerm(ArrayTerm::Base, M.Nodes[Node]));
}

AigLit ArrayEliminator::equalBits(ArrayRef<AigLit> A, ArrayRef<AigLit> B) {
  Bits Same;
  for (unsigned I = 0, E = A.size(); I != E; ++I)
    Same.push_back(G.makeXnor(A[I], B[I]));
  return G.makeAndAll(Same);
}

Bits ArrayEliminator::readBase(unsigned Term, const Bits &Index) {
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

bool ArrayEliminator::isComposite(const ArrayTerm &T) {
  return T.Kind == ArrayTerm::Write || T.Kind == ArrayTerm::Ite;
}

Bits ArrayEliminator::readLater(unsigned Term, const Bits &Index) {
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

Bits ArrayEliminator::read(unsigned Term, const Bits &Index) {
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

std::optional<WordRef> ArrayEliminator::readWord(unsigned &Term,
                                                 WordRef Index) {
  if (!Words.isConstant(Index))
    return std::nullopt;
  const APInt &At = Words.getValue(Index);
  for (;;) {
    const ArrayTerm &T = Terms[Term];
    if (T.Kind == ArrayTerm::Constant)
      return T.ElementWord;
    if (T.Kind != ArrayTerm::Write || !Words.isConstant(T.IndexWord))
      return std::nullopt;
    if (Words.getValue(T.IndexWord) == At)
      return T.ElementWord;
    Term = T.Left;
  }
}

std::optional<WordRef> ArrayEliminator::makeOperator(unsigned Index) {
  const Node &N = M.Nodes[Index];
  auto Term = [&](unsigned I) { return Current[N.Args[I].Node]; };
  switch (N.Kind) {
  case Op::Read: {
    WordRef IndexWord = H.operandWord(N.Args[1]);
    if (!Opts.WordReads) {
      ArrayQuery Q{/*IsRead=*/true, Term(0)};
      Q.Index = IndexWord;
      return queryWord(N.Width, Q);
    }
    unsigned T = Term(0);
    if (std::optional<WordRef> Element = readWord(T, IndexWord))
      return *Element;
    // A read of one term at one index word is one word.
    auto [It, New] = SharedReads.try_emplace({T, IndexWord}, 0);
    if (New) {
      ArrayQuery Q{/*IsRead=*/true, T};
      Q.Index = IndexWord;
      It->second = queryWord(N.Width, Q);
    }
    return It->second;
  }
  case Op::Write: {
    WordRef IndexWord = H.operandWord(N.Args[1]);
    WordRef ElementWord = H.operandWord(N.Args[2]);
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
    Current[Index] = It->second;
    return std::nullopt;
  }
  case Op::Ite: {
    WordRef C = H.operandWord(N.Args[0]);
    if (Words.isConstant(C)) {
      Current[Index] = Term(Words.getValue(C).isOne() ? 1 : 2);
      return std::nullopt;
    }
    if (Term(1) == Term(2)) {
      Current[Index] = Term(1);
      return std::nullopt;
    }
    auto [It, New] = SharedTerms.try_emplace(
        std::make_tuple(unsigned(Op::Ite), Term(1), Term(2), C), 0);
    if (New) {
      ArrayTerm T(ArrayTerm::Ite, N, Term(1), Term(2));
      T.ConditionWord = C;
      T.Blasted = false;
      It->second = addTerm(std::move(T));
    }
    Current[Index] = It->second;
    return std::nullopt;
  }
  case Op::Eq:
  case Op::Neq: {
    // One term is equal to itself, whatever its cells.
    if (Term(0) == Term(1)) {
      return Words.makeConstant(APInt(1, N.Kind == Op::Eq));
    }
    ArrayQuery Q{/*IsRead=*/false, Term(0), Term(1)};
    Q.IndexWidth = M.Nodes[N.Args[0].Node].IndexWidth;
    Q.Negated = N.Kind == Op::Neq;
    return queryWord(1, Q);
  }
  default:
    llvm_unreachable("not an array operator");
  }
}

AigLit ArrayEliminator::equalArrays(unsigned IndexWidth, unsigned A,
                                    unsigned B) {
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
  if (IndexWidth > Opts.MaxExpandedIndexWidth ||
      (uint64_t(1) << IndexWidth) * Terms[A].ElementWidth >
          Opts.MaxExpandedBits) {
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

bool ArrayEliminator::makeState(const StateInfo &S, unsigned Position,
                                StateSource Source,
                                ArrayRef<unsigned> NextTerms) {
  const Node &N = M.Nodes[S.Node];
  switch (Source) {
  case StateSource::Next:
    Current[S.Node] = NextTerms[Position];
    return false;
  case StateSource::Init:
    Current[S.Node] = initTerm(S);
    return false;
  case StateSource::InitEquation:
    // A copy of another state, made before it in this frame, starts as
    // its very term, so that equal writes to both keep one term.
    if (M.Nodes[S.Init->Node].Kind == Op::State &&
        M.Nodes[S.Init->Node].Position < N.Position) {
      Current[S.Node] = Current[S.Init->Node];
      return false;
    }
    Current[S.Node] = freshBase(S.Node);
    return true;
  case StateSource::Fresh:
    Current[S.Node] = freshBase(S.Node);
    return false;
  }
  llvm_unreachable("every source is handled");
}

unsigned ArrayEliminator::initTerm(const StateInfo &S) {
  if (M.Nodes[S.Init->Node].isArray())
    return Current[S.Init->Node];
  ArrayTerm T(ArrayTerm::Constant, M.Nodes[S.Node]);
  T.ElementWord = H.operandWord(*S.Init);
  T.Element = H.bitsOf(T.ElementWord);
  return addTerm(std::move(T));
}
