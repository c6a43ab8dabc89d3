//===- ArrayEliminator.h - Arrays as terms over fresh bits ------*- C++ -*-===//
///
/// \file
/// The bit-level backend eliminates arrays. An array at a frame is a term:
/// a free base (an array input, or an array state with no value to start
/// from), a constant array, a write over another term, or an ite of two
/// terms. A read walks the writes that reach it, a chain of ites that
/// compare indices, down to a constant array, whose element it is, or a
/// base, where it is fresh bits. Reads of one base at equal indices are
/// equal: each solve that finds a run where two are not adds the
/// implication for that pair and solves again, which beats adding one per
/// pair of reads as they are made on the designs with memories measured.
/// In unrollings from the initial states a read of a write or an ite is
/// itself fresh bits, a pending read, until a model gets its element wrong.
/// An array of few cells is read through the bits of every cell. An
/// equality of small arrays (few cells of few bits) compares every cell.
/// Any other is a literal of its own: where false, the arrays differ at a
/// free index; where a model has it true but the arrays it gives apart,
/// the arrays are made equal at an index of a read or write where they
/// differ, or, when they differ only at the cells no read or write names,
/// at one such cell when the indices are narrow, else in the element those
/// cells hold (a base gets bits for it), and the solve is repeated.
///
/// Reads and equalities of arrays are fresh words of the word graph until
/// a query reaches them; what the eliminator adds to hold on every run are
/// lemmas, which the backend gives the solver.
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_MC_SAT_ARRAYELIMINATOR_H
#define NORVEX_MC_SAT_ARRAYELIMINATOR_H

#include "Aig.h"
#include "BitBlaster.h"
#include "Core/FrameBuilder.h"
#include "Words.h"
#include "norvex/btor2/ArrayValue.h"
#include "norvex/btor2/Model.h"
#include "norvex/mc/Backend.h"
#include "llvm/ADT/APInt.h"
#include "llvm/ADT/ArrayRef.h"
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace norvex {
namespace mc {
namespace sat {

class RunValues;

/// An array at one frame, as the writes and choices over the arrays it
/// starts from.
struct ArrayTerm {
  enum KindType { Base, Constant, Write, Ite } Kind;
  unsigned IndexWidth, ElementWidth;

  /// A term of the sort of array node \p N.
  ArrayTerm(KindType Kind, const btor2::Node &N, unsigned Left = 0,
            unsigned Right = 0)
      : Kind(Kind), IndexWidth(N.IndexWidth), ElementWidth(N.Width), Left(Left),
        Right(Right) {}
  // Moved, not copied, when the terms grow.
  ArrayTerm(ArrayTerm &&) noexcept = default;
  ArrayTerm &operator=(ArrayTerm &&) noexcept = default;
  ArrayTerm(const ArrayTerm &) = default;
  ArrayTerm &operator=(const ArrayTerm &) = default;

  /// Write: the array written; Ite: the arrays chosen between.
  unsigned Left = 0, Right = 0;
  /// Write: the words of the index and the element; Constant: the word of
  /// the element; Ite: the word of the condition. The bits of a write's or
  /// an ite's words are made when a read needs them.
  WordRef IndexWord = 0, ElementWord = 0, ConditionWord = 0;
  bool Blasted = true;
  /// Ite: the condition, once blasted.
  AigLit Condition = Aig::False;
  /// Write: the index and the element, once blasted; Constant: the element.
  Bits Index, Element;
  /// Base: the reads made of it, the index and the element of each.
  std::vector<std::pair<Bits, Bits>> Reads;
  /// Base: once an equality of arrays needed it, the element of every cell
  /// that no read names.
  Bits Rest;
  /// An array of few cells, once a read or an equality reached it: the
  /// element of every cell, by index.
  std::vector<Bits> Cells;
};

/// What a fresh word that stands for a read or an equality of arrays
/// stands for.
struct ArrayQuery {
  bool IsRead;
  /// A read: the term and the word of the index; an equality: the terms
  /// compared, the width of their indices and whether it is negated.
  unsigned A = 0, B = 0;
  WordRef Index = 0;
  unsigned IndexWidth = 0;
  bool Negated = false;
};

/// The arrays of one unrolling, as terms, reads and lemmas.
class ArrayEliminator {
public:
  /// What the eliminator asks of the backend that owns it.
  class Host {
  public:
    virtual ~Host() = default;
    /// The word of bit-vector operand \p O in the frame being built.
    virtual WordRef operandWord(btor2::Operand O) = 0;
    /// The bits of \p W, negation applied, bit-blasting it first if need
    /// be.
    virtual Bits bitsOf(WordRef W) = 0;
  };

  /// The eliminator of the arrays of \p M in an unrolling that starts as
  /// \p From, over \p Words and \p G, as \p Opts chooses. Its lemmas go to
  /// \p Lemmas; it reads the last model through \p Values. All of them but
  /// \p Opts outlive it.
  ArrayEliminator(const btor2::Model &M, Start From,
                  const SatArrayOptions &Opts, WordGraph &Words, Aig &G,
                  Host &H, RunValues &Values, std::vector<AigLit> &Lemmas);

  /// \name Building a frame
  /// @{
  /// The term of array node \p Node in the frame being built.
  unsigned getCurrent(unsigned Node) const { return Current[Node]; }
  /// Makes array input \p Node a fresh base in the frame being built.
  void makeInput(unsigned Node) { Current[Node] = freshBase(Node); }
  /// Makes array operator node \p Node in the frame being built: a write or
  /// an ite of arrays is a term; a read or an equality of arrays is a fresh
  /// word, returned, whose bits are made once a query reaches it.
  std::optional<WordRef> makeOperator(unsigned Node);
  /// The element word of a read of \p Term at constant \p Index that the
  /// writes at constant indices give, or none, with \p Term moved down past
  /// the writes at other indices.
  std::optional<WordRef> readWord(unsigned &Term, WordRef Index);
  /// Makes the term of array state \p S, the \p Position-th, from
  /// \p Source, \p NextTerms holding the next terms of the frame before;
  /// returns whether its init value must still be made equal to it.
  bool makeState(const btor2::StateInfo &S, unsigned Position,
                 StateSource Source, llvm::ArrayRef<unsigned> NextTerms);
  /// The term of the init value of array state \p S at the first frame.
  unsigned initTerm(const btor2::StateInfo &S);
  /// Returns whether terms \p A and \p B, arrays with \p IndexWidth-bit
  /// indices, agree at every index.
  AigLit equalArrays(unsigned IndexWidth, unsigned A, unsigned B);
  /// @}

  /// The query that fresh word \p Index stands for, or null.
  const ArrayQuery *getQuery(unsigned Index) const {
    auto It = Queries.find(Index);
    return It == Queries.end() ? nullptr : &It->second;
  }
  /// The bits of query \p Q, made now that a query reaches its word.
  Bits blastQuery(const ArrayQuery &Q);
  /// The term numbered \p Term.
  const ArrayTerm &getTerm(unsigned Term) const { return Terms[Term]; }

  /// \name Solving
  /// @{
  /// Makes before each solve what the model must give values to: the bits
  /// of every term that an equality of arrays compares, and the pending
  /// reads of terms that have their cells now.
  void prepare();
  /// After a solve that found a model: adds the lemmas that the model
  /// breaks; returns whether there was one, so that the solve must be
  /// repeated.
  bool refine();
  /// After a solve that found no run: whether that may be wrong, the
  /// lemmas on the cells that no read or write names having been taken
  /// where the indices may name every cell. They hold on every run where
  /// some index of their width is written by none of the writes: the rest
  /// of each base may then be its element there, where every term holds
  /// its rest. That is sure only when there are fewer writes with indices
  /// of their own than indices.
  bool restIsNamed() const;
  /// @}

private:
  const btor2::Model &M;
  WordGraph &Words;
  Aig &G;
  Host &H;
  RunValues &Values;
  std::vector<AigLit> &Lemmas;
  SatArrayOptions Opts;
  /// Whether reads of a base at equal indices are made equal only once a
  /// model breaks it, rather than as the reads are made.
  bool LazyReads;
  /// Whether reads of writes and ites are pending reads: in unrollings from
  /// the initial states, whose queries mostly have no model. An inductive
  /// step's models would each be refined.
  bool DeferWrites;

  /// The array terms; per array node the term it has in the frame being
  /// built.
  std::vector<ArrayTerm> Terms;
  std::vector<unsigned> Current;
  /// The write and ite terms by their operator and operands, so that equal
  /// writes to one term are one term.
  std::map<std::tuple<unsigned, unsigned, unsigned, unsigned>, unsigned>
      SharedTerms;
  /// The words of the reads made so far, by term and index word.
  std::map<std::pair<unsigned, WordRef>, WordRef> SharedReads;
  /// The reads made so far, by term and index bits.
  std::map<std::pair<unsigned, Bits>, Bits> ReadCache;
  /// With lazy writes: a read of a write or an ite, whose element is fresh
  /// bits until a model finds them wrong; it is then made through the term,
  /// over reads of the terms below it.
  struct PendingRead {
    unsigned Term;
    Bits Index, Element;
    bool Made = false;
  };
  std::vector<PendingRead> PendingReads;
  std::map<std::pair<unsigned, Bits>, unsigned> PendingReadOf;
  /// The equalities of arrays compared on demand: the literal that stands
  /// for each and the two terms compared.
  struct Comparison {
    AigLit Equal;
    unsigned A, B, IndexWidth;
  };
  std::vector<Comparison> Comparisons;
  /// The index widths whose cells that no read or write names were made
  /// equal by a lemma.
  std::set<unsigned> RestWidths;
  /// The fresh words that stand for reads and equalities of arrays, by word
  /// index: what to blast when a query reaches them.
  std::map<unsigned, ArrayQuery> Queries;

  unsigned addTerm(ArrayTerm T);
  unsigned freshBase(unsigned Node);
  /// Returns the bits of the element at \p Index of term \p Term.
  Bits read(unsigned Term, const Bits &Index);
  Bits readBase(unsigned Term, const Bits &Index);
  /// The element of \p Term at \p Index, as a pending read where lazy
  /// writes allow it.
  Bits readLater(unsigned Term, const Bits &Index);
  /// Makes pending read \p Read with a lemma: through the cells of its term
  /// if its sort has few cells, else through the terms below it down to
  /// the write that the last model finds its element at, over a read of
  /// the term below that write and of each arm not chosen.
  void makePendingRead(unsigned Read);
  /// Makes every pending read whose element the last model gets wrong;
  /// returns whether there was one.
  bool refineWrites();
  /// Makes every pending read of a term that has its cells now (an equality
  /// of arrays needed them) through the cells.
  void readThroughCells();
  AigLit equalBits(llvm::ArrayRef<AigLit> A, llvm::ArrayRef<AigLit> B);
  /// Whether arrays of \p IndexWidth-bit indices and \p ElementWidth-bit
  /// elements are few enough cells to be read through the bits of every
  /// cell, which makes a read of a term cost the same at every frame.
  bool hasCells(unsigned IndexWidth, unsigned ElementWidth) const;
  /// Makes the cells of \p Root and of every term it reaches (hasCells
  /// holds for their sort).
  void makeCells(unsigned Root);
  /// The element at \p Index of a term that has its cells.
  Bits readCells(unsigned Term, const Bits &Index);
  /// The element of term \p Term at an index that no read or write names.
  Bits restOf(unsigned Term);
  /// Adds the lemmas that the last model breaks for the equalities of
  /// arrays compared on demand; returns whether there was one.
  bool refineComparisons();
  /// Makes the bits of every term that an equality of arrays compares, so
  /// that the model gives them all.
  void blastComparedTerms();
  /// With lazy reads: adds the lemmas that the last model breaks, two reads
  /// of a base at equal indices with different elements; returns whether
  /// there was one.
  bool refineReads();
  /// Whether ite term \p T chooses between a write and the very term it
  /// writes to; sets \p Write to the write and \p Chosen to whether the
  /// condition holds where the write is chosen.
  static bool isGuardedWrite(llvm::ArrayRef<ArrayTerm> Terms,
                             const ArrayTerm &T, unsigned &Write, bool &Chosen);
  /// Whether \p T is a write or an ite, whose reads may be pending.
  static bool isComposite(const ArrayTerm &T);
  /// A fresh word that stands for \p Q.
  WordRef queryWord(unsigned Width, ArrayQuery Q);
  /// Makes the bits of term \p Term's own words.
  void blastTerm(unsigned Term);
  /// Makes the bits of every term that \p Term reaches.
  void blastTerms(unsigned Term);
};

} // namespace sat
} // namespace mc
} // namespace norvex

#endif // NORVEX_MC_SAT_ARRAYELIMINATOR_H
