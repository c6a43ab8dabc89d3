//===- SatBackend.h - The bit-level backend's state -------------*- C++ -*-===//
///
/// \file
/// The class of the bit-level backend, which two files implement:
/// SatBackend.cpp the frames of words, their bits and the solves, and
/// SatFreeWords.cpp the search for a bad property that leaves to fresh bits
/// the words that take every value. Only they include it. The parts it
/// owns are classes of their own: the word graph (Words.h), the graph of
/// bits (Aig.h, BitBlaster.h), the clauses in CaDiCaL (CnfEncoder.h), the
/// arrays (ArrayEliminator.h) and the values of a run (RunValues.h).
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
#include "RunValues.h"
#include "WordBits.h"
#include "Words.h"
#include "norvex/btor2/ArrayValue.h"
#include "norvex/btor2/Model.h"
#include "norvex/mc/Backend.h"
#include "llvm/ADT/APInt.h"
#include "llvm/ADT/ArrayRef.h"
#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/DenseSet.h"
#include "llvm/ADT/SmallVector.h"
#include "llvm/Support/Error.h"
#include <memory>
#include <optional>
#include <string>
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
             SatOptions Chosen = {});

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
  SatOptions Settings;
  WordGraph Words;
  Aig G;
  BitBlaster Blaster;
  CnfEncoder Cnf;
  CallLimit Timer;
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

  /// The bits of the words blasted so far, and the words still to blast.
  WordBits Blasted;
  std::vector<unsigned> BlastStack;
  /// Per array input and state: its place in Frame::Arrays.
  std::vector<unsigned> ArraySignal;
  unsigned NumArraySignals = 0;
  /// Facts that hold on every run, not yet given to the solver.
  std::vector<AigLit> Lemmas;
  /// The words that the last query left to fresh bits, and the bad
  /// properties of that query at QueryFrame, on those bits.
  FreeWords Free;
  unsigned QueryFrame = 0;
  Bits QueryBads;
  ArrayEliminator Arrays;
  RunValues Values;

  void forgetQuery() {
    Free.clear();
    QueryBads.clear();
  }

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
  /// Gives the lemmas to the solver for good.
  void addLemmas();
  /// Bit-blasts word \p Index and every word it reads that is not yet.
  void blast(unsigned Index);
  void blastOne(unsigned Index);
  /// Replaces in \p Out, the bits of word \p W, each bit the word graph
  /// knows by its constant, so that no gate reads the circuit of a bit
  /// that takes one value on every run.
  void setKnownBits(WordRef W, llvm::MutableArrayRef<AigLit> Out) const;
  /// The bits of \p Operator on the bits \p Args of its operands.
  Bits blastOperator(const Node &Operator, ArrayRef<Bits> Args);
  /// The bits of \p W, negation applied, bit-blasting it first if need be.
  Bits bitsOf(WordRef W) override;
};

} // namespace sat
} // namespace mc
} // namespace norvex

#endif // NORVEX_MC_SAT_SATBACKEND_H
