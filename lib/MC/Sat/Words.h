//===- Words.h - Word-level terms of an unrolling, shared -------*- C++ -*-===//
///
/// \file
/// The word-level graph the bit-level backend unrolls a model into before
/// anything is bit-blasted: each word is a constant, a fresh value (an
/// input, a free state) or an operator of the model applied to other words.
/// Making a word folds constant operands with the concrete evaluator,
/// applies identities that need no bits (x = x, x & 0, ite(c, x, x), ...),
/// moves a choice between a sum and one of its operands into the sum
/// (ite(c, x + y, x) is x + ite(c, y, 0), a counter's enable becomes its
/// carry in), puts the operands of commutative operators in a fixed order
/// and returns the existing word for the same operator on the same words,
/// so that equal terms are one word, in one frame and across frames. Each
/// word also knows which of its bits are the same whatever its fresh words
/// hold (a shifted value's low bits, a flag and-ed with a known zero) and
/// bounds on its unsigned value; a word whose bits are all known is that
/// constant, and so is a comparison that the bounds of its operands settle
/// (a counter that adds one a step from 0 is never yet equal to a value
/// beyond the steps made). Only the words a query reaches are then
/// bit-blasted.
///
/// Words.cpp holds the graph itself (making, sharing and hashing words),
/// WordRewrites.cpp the identities and the rewrites, WordKnownBits.cpp the
/// known bits and the bounds; Definitions.h finds the fresh words that
/// constraints fix.
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_MC_WORDS_H
#define NORVEX_MC_WORDS_H

#include "norvex/btor2/Model.h"
#include "llvm/ADT/APInt.h"
#include "llvm/ADT/ArrayRef.h"
#include "llvm/ADT/DenseMap.h"
#include "llvm/Support/KnownBits.h"
#include <cstdint>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace norvex {
namespace mc {

/// A word of a WordGraph: twice its index, plus one for its bitwise
/// negation. Constants are never negated: their negation is the constant
/// of the inverted value.
using WordRef = uint32_t;

/// Hash-consed word-level terms.
class WordGraph {
public:
  /// What making a word may do besides sharing equal words.
  struct Options {
    /// Fold constant operands and apply the identities.
    bool Fold = true;
    /// Return the existing word for the same operator and operands.
    bool Hash = true;
    /// Move a choice between a sum and its operand into the sum.
    bool MoveIntoSums = true;
    /// Keep a lower bound on each word's unsigned value beside the upper
    /// one, through sums that wrap too, and decide the comparisons whose
    /// operands' ranges settle them.
    bool Bounds = true;
    /// Take slices through bitwise operators, and cut a bitwise operator or
    /// a choice with a concatenation among its operands where the
    /// concatenation's parts meet, so that a word computed whole and one
    /// computed part by part are one word.
    bool SplitConcats = false;
  };

  WordGraph() : WordGraph(Options()) {}
  explicit WordGraph(Options Opts) : Opts(Opts) {}

  /// Returns a fresh word of \p Width bits.
  WordRef makeFresh(unsigned Width);
  /// Returns the constant \p Value.
  WordRef makeConstant(const llvm::APInt &Value);
  /// Returns the word of operator node \p N (its kind, width and slice
  /// bounds; N outlives the graph) on \p Args, one per Node::Args, negation
  /// already applied. \p MayMoveIntoSum allows moving a choice into a sum
  /// that is one of its arms: the caller knows whether the sum has other
  /// uses, which would then keep a second adder.
  WordRef make(const btor2::Node &N, llvm::ArrayRef<WordRef> Args,
               bool MayMoveIntoSum = true);
  /// Returns the bitwise negation of \p W.
  WordRef negate(WordRef W);

  static unsigned getIndex(WordRef W) { return W >> 1; }
  static bool isNegated(WordRef W) { return W & 1; }
  unsigned getNumWords() const { return Words.size(); }
  unsigned getWidth(WordRef W) const { return Words[getIndex(W)].Width; }
  bool isConstant(WordRef W) const {
    return Words[getIndex(W)].Constant != NoConstant;
  }
  /// The value of constant \p W.
  const llvm::APInt &getValue(WordRef W) const {
    return Values[Words[getIndex(W)].Constant];
  }
  /// The bits of \p W that are the same on every value of the fresh words.
  llvm::KnownBits getKnownBits(WordRef W) const;
  /// The largest unsigned value \p W takes on any value of the fresh words,
  /// or a number above it: a sum of words below their widths' largest
  /// values, say, is below the sum of their bounds.
  llvm::APInt getMaxValue(WordRef W) const;
  /// The smallest unsigned value \p W takes on any value of the fresh
  /// words, or a number below it; 0 without Options::Bounds.
  llvm::APInt getMinValue(WordRef W) const;
  /// The operator of word \p Index, or null for a fresh word or a constant.
  const btor2::Node *getOperator(unsigned Index) const {
    return Words[Index].Operator;
  }
  /// The operands of word \p Index, valid until the next word is made.
  llvm::ArrayRef<WordRef> getArgs(unsigned Index) const {
    const Word &W = Words[Index];
    return llvm::ArrayRef<WordRef>(W.Args, W.NumArgs);
  }

private:
  static constexpr unsigned NoConstant = ~0u;

  struct Word {
    const btor2::Node *Operator = nullptr;
    /// No operator has more than three operands.
    WordRef Args[3] = {0, 0, 0};
    unsigned NumArgs = 0;
    unsigned Width = 0;
    /// The value's position in Values, for a constant.
    unsigned Constant = NoConstant;
  };

  Options Opts;
  std::vector<Word> Words;
  /// Per word, the bits known whatever the fresh words hold, and bounds on
  /// its unsigned value.
  std::vector<llvm::KnownBits> Known;
  std::vector<llvm::APInt> Min, Max;
  std::vector<llvm::APInt> Values;
  /// The operator words by their operator and operands, open addressing:
  /// the hash in the high half, the word's index plus one in the low half,
  /// 0 for an empty slot. Constants by value.
  std::vector<uint64_t> Table;
  unsigned NumHashed = 0;
  llvm::DenseMap<llvm::APInt, WordRef> Constants;
  /// The operator nodes of the words the rewrites make, by kind, width and
  /// slice bounds.
  llvm::DenseMap<std::tuple<unsigned, unsigned, unsigned, unsigned>,
                 std::unique_ptr<btor2::Node>>
      Operators;

  /// The results of the rewrites, by operator kind, width, slice bounds,
  /// operands and whether a choice may move into a sum.
  using RewriteKey = std::tuple<unsigned, unsigned, unsigned, unsigned, WordRef,
                                WordRef, WordRef, unsigned>;
  llvm::DenseMap<RewriteKey, WordRef> Rewritten;

  /// The identities of \p N on \p Args, or none.
  bool simplify(const btor2::Node &N, llvm::ArrayRef<WordRef> Args,
                WordRef &Result);
  /// The rewrites of \p N on \p Args that make words of their own, or none.
  bool rewrite(const btor2::Node &N, llvm::ArrayRef<WordRef> Args,
               bool MayMoveIntoSum, WordRef &Result);
  /// The choices: on a negated condition, of two constant bits, nested on
  /// the same condition, between a sum and its operand.
  bool rewriteIte(const btor2::Node &N, llvm::ArrayRef<WordRef> Args,
                  bool MayMoveIntoSum, WordRef &Result);
  /// A choice between a sum and its operand, ite(c, x + y, x), as the sum
  /// x + ite(c, y, 0), and the like.
  bool moveIntoSum(const btor2::Node &N, llvm::ArrayRef<WordRef> Args,
                   WordRef &Result);
  /// A bitwise operator or a choice with a concatenation among the operands
  /// it cuts, made as the concatenation of the operator on both sides of
  /// the cut.
  bool splitConcat(const btor2::Node &N, llvm::ArrayRef<WordRef> Args,
                   WordRef &Result);
  /// A slice of a negation, a slice, a concatenation, an extension or a
  /// bitwise operator.
  bool rewriteSlice(const btor2::Node &N, WordRef A, WordRef &Result);
  /// An extension of an extension.
  bool rewriteExtension(const btor2::Node &N, WordRef A, WordRef &Result);
  /// Products, quotients and remainders with a constant, zero or equal
  /// operand; shifts by a constant; sums with constants.
  bool rewriteArithmetic(const btor2::Node &N, llvm::ArrayRef<WordRef> Args,
                         WordRef &Result);
  /// The operator node of kind \p Kind, width \p Width and, for a slice,
  /// bounds \p Upper and \p Lower.
  const btor2::Node &getOperatorNode(btor2::Op Kind, unsigned Width,
                                     unsigned Upper = 0, unsigned Lower = 0);
  /// Bits \p Upper down to \p Lower of \p A.
  WordRef makeSlice(WordRef A, unsigned Upper, unsigned Lower);
  /// \p A extended (Kind is Uext or Sext) to \p Width bits.
  WordRef makeExtension(btor2::Op Kind, WordRef A, unsigned Width);
  /// For \p X an operator \p Kind with one constant operand, the other
  /// operand and the constant; otherwise X and none.
  std::pair<WordRef, std::optional<WordRef>>
  splitConstant(WordRef X, btor2::Op Kind) const;
  bool isZero(WordRef W) const { return isConstant(W) && getValue(W).isZero(); }
  bool isOnes(WordRef W) const {
    return isConstant(W) && getValue(W).isAllOnes();
  }
  bool isOne(WordRef W) const { return isConstant(W) && getValue(W).isOne(); }
  WordRef zeros(unsigned Width) {
    return makeConstant(llvm::APInt::getZero(Width));
  }
  WordRef ones(unsigned Width) {
    return makeConstant(llvm::APInt::getAllOnes(Width));
  }
  static unsigned hash(const Word &W);
  static bool isSame(const Word &A, const Word &B);
  /// Returns the word equal to \p W, adding it with known bits \p K and
  /// bounds \p Low and \p High if there is none.
  WordRef add(const Word &W, llvm::KnownBits K, llvm::APInt Low,
              llvm::APInt High);
  /// The known bits of \p N on operands whose known bits are \p Args.
  static llvm::KnownBits transfer(const btor2::Node &N,
                                  llvm::ArrayRef<llvm::KnownBits> Args);
  /// An upper bound on the unsigned value of \p N on operands \p Args.
  llvm::APInt transferMax(const btor2::Node &N,
                          llvm::ArrayRef<WordRef> Args) const;
  /// Bounds on the unsigned value of \p N on operands \p Args, lower and
  /// upper: with Options::Bounds those of sums that wrap on every value
  /// too, else 0 and transferMax.
  std::pair<llvm::APInt, llvm::APInt>
  transferRange(const btor2::Node &N, llvm::ArrayRef<WordRef> Args) const;
  /// The value of comparison \p N on \p Args where their ranges settle it.
  std::optional<bool> compareRanges(const btor2::Node &N,
                                    llvm::ArrayRef<WordRef> Args) const;
  /// Sets in \p K the bits that every value between \p Low and \p High
  /// shares: the bits above the highest one where the two differ.
  static void knowCommonBits(llvm::KnownBits &K, const llvm::APInt &Low,
                             const llvm::APInt &High);
  void grow();
};

} // namespace mc
} // namespace norvex

#endif // NORVEX_MC_WORDS_H
