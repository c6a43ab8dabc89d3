//===- RunValues.h - The values of a run after a solve ----------*- C++ -*-===//
///
/// \file
/// After a solve that found a model, the bit-level backend reads the run's
/// values from the simulation of its graph on the model, the inputs that
/// never reached the solver taken as 0, so that every value read agrees
/// with the circuit. A word whose bits the solve had takes its value from
/// them; any other word, and every array term, is computed from those at
/// word level, so that reading a run makes no node and no read of a base
/// contradicts an earlier one.
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_MC_SAT_RUNVALUES_H
#define NORVEX_MC_SAT_RUNVALUES_H

#include "Aig.h"
#include "BitBlaster.h"
#include "CnfEncoder.h"
#include "WordBits.h"
#include "Words.h"
#include "norvex/btor2/ArrayValue.h"
#include "llvm/ADT/APInt.h"
#include "llvm/ADT/ArrayRef.h"
#include "llvm/ADT/DenseMap.h"
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace norvex {
namespace mc {
namespace sat {

class ArrayEliminator;

/// The words that the last query left to fresh bits (SatFreeWords.cpp):
/// the value of such a word is that of its bits, or, below such a word,
/// the one that gives its one user the user's value.
struct FreeWords {
  static constexpr unsigned NoUser = ~0u;
  struct Word {
    unsigned User;
    /// Which operand of User the word is.
    unsigned Position;
    /// Where its bits start in Bits, for one with bits.
    unsigned BitsStart;
  };
  llvm::DenseMap<unsigned, Word> ByIndex;
  std::vector<AigLit> Bits;

  void clear() {
    ByIndex.clear();
    Bits.clear();
  }
};

/// The values of the graph, the words and the array terms on the last
/// model of one solver.
class RunValues {
public:
  /// The values on the models of \p Cnf's solver, of the nodes of \p G (the
  /// fresh quotients and remainders of \p Blaster among them), of the words
  /// of \p Words whose bits \p Blasted holds, of the free words \p Free and of
  /// the terms of \p Arrays. All of them outlive it.
  RunValues(const WordGraph &Words, const Aig &G, const BitBlaster &Blaster,
            CnfEncoder &Cnf, const WordBits &Blasted, const FreeWords &Free,
            const ArrayEliminator &Arrays)
      : Words(Words), G(G), Blaster(Blaster), Cnf(Cnf), Blasted(Blasted),
        Free(Free), Arrays(Arrays) {}

  /// Forgets the last model, before the next solve.
  void forget() {
    HaveSimulation = false;
    WordValues.clear();
    TermValues.clear();
  }
  /// Brings the simulation of the last model up to every node of the
  /// graph, reading the model first if it is new.
  void simulate();
  /// The value of \p L in the simulation as it stands.
  bool isTrue(AigLit L) const { return Aig::valueOf(L, Simulated) & 1; }
  /// The value of bits \p B in the simulation as it stands, a node made
  /// since being 0 like the inputs the solver never saw.
  llvm::APInt valueOf(llvm::ArrayRef<AigLit> B) const;
  /// The number of nodes of the graph when the last model was read: what
  /// was made after it never reached the solver.
  unsigned getNodesAtModel() const { return NodesAtModel; }

  /// The value of word \p W and of term \p Term in the run of the last
  /// model, made of no new node.
  llvm::APInt wordValue(WordRef W);
  const btor2::ArrayValue &termValue(unsigned Term);

private:
  const WordGraph &Words;
  const Aig &G;
  const BitBlaster &Blaster;
  CnfEncoder &Cnf;
  const WordBits &Blasted;
  const FreeWords &Free;
  const ArrayEliminator &Arrays;

  /// The graph simulated on the last model, word 0 of each entry.
  std::vector<uint64_t> Simulated;
  bool HaveSimulation = false;
  /// The sizes of the pool of word bits and of the graph when the last
  /// model was read.
  size_t PoolAtModel = 0;
  unsigned NodesAtModel = 0;
  /// The values of words and terms on the last model, once computed, and
  /// the words (false) and terms (true) still to compute.
  std::vector<std::optional<llvm::APInt>> WordValues;
  std::map<unsigned, btor2::ArrayValue> TermValues;
  std::vector<std::pair<bool, unsigned>> EvalStack;

  /// Simulates the nodes from \p From on, made since the last model: the
  /// fresh quotients and remainders among them take their operands'.
  void simulateFrom(unsigned From);
  /// Whether the bits of word \p Index were made before the last model.
  bool blastedAtModel(unsigned Index) const {
    return Blasted.wasBlasted(Index, PoolAtModel);
  }
  /// Computes the value on the last model of the word or term \p Root and
  /// of all it depends on, without recursion.
  void evaluate(bool IsTerm, unsigned Root);
  /// The value of word \p Index on the last model if it is computed, or
  /// null after pushing the word to compute it.
  const llvm::APInt *needWord(unsigned Index);
  /// Whether the value of word \p Index can be computed now; if not, its
  /// operands still to compute are pushed on EvalStack.
  bool evaluateWord(unsigned Index);
  bool evaluateFreeWord(unsigned Index, const FreeWords::Word &F);
  bool evaluateTerm(unsigned Term);
  /// The value of base \p Term: the cells of the reads made before the
  /// last model, the rest's element or 0 elsewhere.
  btor2::ArrayValue baseValue(unsigned Term);
};

} // namespace sat
} // namespace mc
} // namespace norvex

#endif // NORVEX_MC_SAT_RUNVALUES_H
