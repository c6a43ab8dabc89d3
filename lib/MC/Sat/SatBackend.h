//===- SatBackend.h - The bit-level backend's state -------------*- C++ -*-===//
///
/// \file
/// The class of the bit-level backend, which three files implement:
/// SatBackend.cpp the frames of words, their bits, the solves and the
/// values of the graph, SatValues.cpp the values of a run read after a
/// solve without making any node, and SatFreeWords.cpp the search for a bad
/// property that leaves to fresh bits the words that take every value. Only
/// they include it. The clauses are CnfEncoder.h's, the arrays
/// ArrayEliminator.h's.
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_MC_SAT_SATBACKEND_H
#define NORVEX_MC_SAT_SATBACKEND_H

#include "Aig.h"
#include "ArrayEliminator.h"
#include "BitBlaster.h"
#include "CallLimit.h"
#include "CnfEncoder.h"
#include "Core/FrameBuilder.h"
#include "Words.h"
#include "norvex/btor2/ArrayValue.h"
#include "norvex/btor2/Model.h"
#include "norvex/mc/Backend.h"
#include "llvm/ADT/APInt.h"
#include "llvm/ADT/ArrayRef.h"
#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/DenseSet.h"
#include "llvm/ADT/SmallVector.h"
#include "llvm/Support/CommandLine.h"
#include "llvm/Support/Error.h"
#include <atomic>
#include <cadical.hpp>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace norvex {
namespace mc {
namespace sat {

using btor2::ArrayValue;
using btor2::Model;
using btor2::Node;
using btor2::Op;
using btor2::Operand;
using btor2::StateInfo;
using llvm::APInt;
using llvm::ArrayRef;
using llvm::DenseMap;
using llvm::DenseSet;
using llvm::Error;
using llvm::Expected;
using llvm::SmallVector;
using llvm::SmallVectorImpl;
using llvm::StringRef;

/// What is kept of one frame: the words of its inputs and states, in the
/// order of Model::Signals (none for arrays), its constraints and its bad
/// properties.
struct Frame {
  std::vector<WordRef> Signals;
  /// The term of each array input and state, by ArraySignal.
  std::vector<unsigned> Arrays;
  AigLit Constraints = Aig::True;
  std::vector<WordRef> Bads;
};

class SatBackend final : public Backend, private ArrayEliminator::Host {
public:
  SatBackend(const Model &M, Start From, const EngineOptions &Opts,
             SatOptions Settings = {});

  StringRef getName() const override { return "sat"; }
  Error addFrame() override;
  unsigned getNumFrames() const override { return Frames.size(); }
  Lit getTrue() override { return toLit(Aig::True); }
  Expected<Lit> getConstraints(unsigned Frame) override {
    return toLit(Frames[Frame].Constraints);
  }
  Expected<Lit> getBad(unsigned Frame, unsigned Index) override {
    if (!QueryBads.empty() && Frame == QueryFrame)
      return toLit(QueryBads[Index]);
    return toLit(bitsOf(Frames[Frame].Bads[Index])[0]);
  }
  Expected<Lit> getAnyBad(unsigned Frame) override;
  Expected<Lit> getAnyBadToSolve(unsigned Frame) override;
  Expected<Lit> getStatesDiffer(unsigned A, unsigned B) override;
  Error addClause(ArrayRef<Lit> Lits) override;
  Expected<SolveResult> solve(ArrayRef<Lit> Assumptions) override;
  std::string getReasonUnknown() const override { return ReasonUnknown; }
  Expected<bool> getValue(Lit L) override;
  Expected<APInt> getValue(unsigned Frame, unsigned Node) override;
  Expected<ArrayValue> getArrayValue(unsigned Frame, unsigned Node) override;

  /// Makes the word of value node \p Node, not a state, in the frame being
  /// built.
  void makeWord(unsigned Node);
  /// Makes the word, or for an array the term, of state \p S (the
  /// \p Position-th) in the frame being built, from \p Source; returns
  /// whether its init value must still be made equal to it.
  bool makeStateWord(const StateInfo &S, unsigned Position, StateSource Source,
                     ArrayRef<WordRef> NextWords, ArrayRef<unsigned> NextTerms);

private:
  const Model &M;
  Start From;
  EngineOptions Opts;
  WordGraph Words;
  Aig G;
  BitBlaster Blaster;
  CnfEncoder Cnf;
  CallLimit Timer;
  /// SatOptions::MaxNodes.
  unsigned MaxNodes;
  std::string ReasonUnknown;

  /// Per node: its position among Model::Signals (inputs and states only).
  std::vector<unsigned> SignalIndex;
  /// The word of every value node of the frame being built.
  std::vector<WordRef> Current;
  /// Per input and free state of the frame being built: the word the probe
  /// gave it, or its definition; NoWord before the probe.
  static constexpr WordRef NoWord = ~0u;
  std::vector<WordRef> Fresh;
  /// Whether the frame's words are being made by the probe, and the words
  /// it made for reads and comparisons of arrays.
  bool Probing = false;
  DenseSet<unsigned> Placeholders;
  std::vector<Frame> Frames;

  /// Per word: where its bits start in BitPool once it is bit-blasted, else
  /// NotBlasted; and the words still to blast.
  static constexpr unsigned NotBlasted = ~0u;
  std::vector<unsigned> BitsStart;
  std::vector<AigLit> BitPool;
  std::vector<unsigned> BlastStack;

  /// Per array input and state: its place in Frame::Arrays.
  std::vector<unsigned> ArraySignal;
  unsigned NumArraySignals = 0;
  /// Facts that hold on every run, not yet given to the solver.
  std::vector<AigLit> Lemmas;

  /// The graph simulated on the last model, word 0 of each entry.
  std::vector<uint64_t> Simulated;
  bool HaveSimulation = false;
  /// The sizes of BitPool and of the graph when the last model was read:
  /// what was made after it never reached the solver.
  size_t PoolAtModel = 0;
  unsigned NodesAtModel = 0;
  /// The values of words and terms on the last model, once computed, and
  /// the words (false) and terms (true) still to compute.
  std::vector<std::optional<APInt>> WordValues;

  /// A word that the last query left to fresh bits (SatFreeWords.cpp): its
  /// value is that of the bits, or, below such a word, the one that gives
  /// its one user the user's value.
  static constexpr unsigned NoUser = ~0u;
  struct FreeWord {
    unsigned User;
    /// Which operand of User the word is.
    unsigned Position;
    /// Where its bits start in FreeBits, for one with bits.
    unsigned BitsStart;
  };
  DenseMap<unsigned, FreeWord> FreeWords;
  std::vector<AigLit> FreeBits;
  /// The bad properties of the last query at QueryFrame, on those bits.
  unsigned QueryFrame = 0;
  Bits QueryBads;
  void forgetQuery() {
    FreeWords.clear();
    FreeBits.clear();
    QueryBads.clear();
  }
  bool evaluateFreeWord(unsigned Index, const FreeWord &F);
  /// The value of word \p Index on the last model if it is computed, or
  /// null after pushing the word to compute it.
  const APInt *needWord(unsigned Index);
  std::map<unsigned, ArrayValue> TermValues;
  std::vector<std::pair<bool, unsigned>> EvalStack;

  ArrayEliminator Arrays;

  static Lit toLit(AigLit L) {
    Lit Var = Lit(Aig::getVar(L)) + 1;
    return Aig::isNegated(L) ? -Var : Var;
  }
  static AigLit toAig(Lit L) {
    return AigLit(std::abs(L) - 1) << 1 | AigLit(L < 0);
  }

  WordRef operandWord(Operand O) override {
    WordRef W = Current[O.Node];
    return O.Negated ? Words.negate(W) : W;
  }
  /// Whether ite node \p N may take a sum that is one of its arms into
  /// the sum: not when the sum has other uses, which would keep its adder.
  bool mayMoveIntoSum(const Node &N) const;
  /// Makes the words of frame \p K: its inputs, its states (the next
  /// values of the frame before, or the init values) and everything on
  /// them; adds the states whose init value must be made equal to them.
  void makeFrameWords(unsigned K, ArrayRef<WordRef> NextWords,
                      ArrayRef<unsigned> NextTerms,
                      SmallVectorImpl<const StateInfo *> &InitEquations);
  /// The word of input or free state \p Node in the frame being made: the
  /// one the probe made, or its definition, or a new fresh word.
  WordRef freshWord(unsigned Node, unsigned Width);
  /// After the probe: replaces the fresh word of each input that the
  /// constraints define by its value.
  void defineInputs();
  /// Whether the bits of word \p Index were made before the last model.
  bool blastedAtModel(unsigned Index) const;
  /// The value of word \p W and of term \p Term in the run of the last
  /// model, made of no new node: see evaluate.
  APInt wordValue(WordRef W) override;
  const ArrayValue &termValue(unsigned Term) override;
  /// Computes the value on the last model of the word or term \p Root and
  /// of all it depends on, without recursion.
  void evaluate(bool IsTerm, unsigned Root);
  /// Whether the value of word \p Index can be computed now; if not, its
  /// operands still to compute are pushed on EvalStack.
  bool evaluateWord(unsigned Index);
  bool evaluateTerm(unsigned Term);
  /// The value of base \p Term: the cells of the reads made before the
  /// last model, the rest's element or 0 elsewhere.
  ArrayValue baseValue(unsigned Term);
  APInt valueOf(ArrayRef<AigLit> B) const override;
  bool isTrue(AigLit L) const override {
    return Aig::valueOf(L, Simulated) & 1;
  }
  unsigned getNodesAtModel() const override { return NodesAtModel; }
  /// Gives the lemmas to the solver for good.
  void addLemmas();
  /// Bit-blasts word \p Index and every word it reads that is not yet.
  void blast(unsigned Index);
  void blastOne(unsigned Index);
  /// The bits of \p Operator on the bits \p Args of its operands.
  Bits blastOperator(const Node &Operator, ArrayRef<Bits> Args);
  /// The bits of \p W, negation applied, bit-blasting it first if need be.
  Bits bitsOf(WordRef W) override;
  /// Brings the simulation of the last model up to every node of the graph.
  void simulate() override;
  /// Simulates the nodes from \p From on, made since the last model: the
  /// fresh quotients and remainders among them take their operands'.
  void simulateFrom(unsigned From);
};

} // namespace sat
} // namespace mc
} // namespace norvex

#endif // NORVEX_MC_SAT_SATBACKEND_H
