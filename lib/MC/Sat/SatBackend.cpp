//===- SatBackend.cpp - The bit-level backend on CaDiCaL ------------------===//
///
/// \file
/// Every frame of the unrolling is first made of words (Words.h): the
/// states of frame K+1 are the very words of frame K's next values, so
/// constants fold, identities apply and equal terms are one word across
/// frames before any bit exists. A word is bit-blasted into one
/// and-inverter graph only when a query reaches it (a constraint, a bad
/// property, a value read), so a cone that folds away at word level costs
/// no circuit; structural hashing then shares logic across frames again at
/// bit level. Clauses reach CaDiCaL only for the cone of what is asserted
/// or assumed, one Tseitin encoding per AND node. A backend literal names
/// an AIG node (its index plus one, negative when negated); CaDiCaL's
/// variables are numbered densely in the order nodes reach it, since it
/// keeps every variable up to the largest one in its decision queue. The
/// constant node is variable 1, false by a unit clause. Values after a
/// solve come from simulating the graph on CaDiCaL's model, with the inputs
/// that never reached it taken as 0, so every value read agrees with the
/// circuit; a word that has no bits yet is computed from those at word
/// level, making nothing new.
///
/// Arrays are eliminated. An array at a frame is a term: a free base (an
/// array input, or an array state with no value to start from), a constant
/// array, a write over another term, or an ite of two terms. A read walks
/// the writes that reach it, a chain of ites that compare indices, down to
/// a constant array, whose element it is, or a base, where it is fresh
/// bits. Reads of one base at equal indices are equal: each solve that
/// finds a run where two are not adds the implication for that pair and
/// solves again, which beats adding one per pair of reads as they are made
/// on the designs with memories measured. An equality of small arrays
/// (few cells of few bits) compares every cell. Any other is a literal of
/// its own: where false, the arrays differ at a free index; where a model
/// has it true but the arrays it gives apart, the arrays are made equal at
/// an index of a read or write where they differ, or, when they differ
/// only at the cells no read or write names, at one such cell when the
/// indices are narrow, else in the element those cells hold (a base gets
/// bits for it), and the solve is repeated.
///
//===----------------------------------------------------------------------===//

#include "Aig.h"
#include "BitBlaster.h"
#include "Words.h"
#include "norvex/btor2/Eval.h"
#include "norvex/mc/Backend.h"
#include "llvm/ADT/DenseSet.h"
#include "llvm/ADT/STLExtras.h"
#include "llvm/Support/CommandLine.h"
#include "llvm/Support/raw_ostream.h"
#include <atomic>
#include <cadical.hpp>
#include <cassert>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

using namespace llvm;
using namespace norvex::btor2;
using namespace norvex::mc;

namespace {

// Switches for measuring what each part of the backend buys.
cl::opt<bool> UseHashing("sat-hash", cl::Hidden, cl::init(true),
                         cl::desc("Share equal AND nodes (default on)"));
cl::opt<bool> UseRewriting("sat-rewrite", cl::Hidden, cl::init(true),
                           cl::desc("Rewrite over two levels of ANDs "
                                    "(default on)"));
cl::opt<bool> UseFolding("sat-fold", cl::Hidden, cl::init(true),
                         cl::desc("Compute words with constant operands "
                                  "with the evaluator and apply word-level "
                                  "identities (default on)"));
cl::opt<bool> UseSums("sat-sums", cl::Hidden, cl::init(true),
                      cl::desc("Move a choice between a sum and its operand "
                               "into the sum (default on)"));
cl::opt<bool> UseWordHashing("sat-word-hash", cl::Hidden, cl::init(true),
                             cl::desc("Share equal words (default on)"));
cl::opt<bool> UseColumnMultiplier("sat-mul-columns", cl::Hidden,
                                  cl::desc("Multiply by column compression "
                                           "rather than by rows"));
cl::opt<bool>
    UseConstantMultiplier("sat-mul-constant", cl::Hidden, cl::init(true),
                          cl::desc("Take the operand with more constant bits "
                                   "as the multiplier (default on)"));

cl::opt<bool> UsePolarity("sat-polarity", cl::Hidden, cl::init(true),
                          cl::desc("Encode each AND only in the directions "
                                   "its uses need (default on)"));
cl::opt<bool>
    UseIteClauses("sat-ite", cl::Hidden, cl::init(true),
                  cl::desc("Encode a multiplexer or an exclusive or of AND "
                           "nodes as one variable (default on)"));
cl::opt<bool> UseDefinitions(
    "sat-define", cl::Hidden, cl::init(true),
    cl::desc("Replace an input that the constraints fix by its value "
             "(default on)"));
cl::opt<bool> PrintStats("sat-stats", cl::Hidden,
                         cl::desc("Print the sizes of the words, the graph "
                                  "and the clauses before each solve"));
cl::list<std::string>
    SolverOptions("sat-solver-option", cl::Hidden,
                  cl::desc("Set a CaDiCaL option, as NAME=VALUE"));

/// Stops CaDiCaL once a deadline has passed, or when another engine that
/// runs beside it has answered.
class Deadline final : public CaDiCaL::Terminator {
public:
  std::optional<std::chrono::steady_clock::time_point> When;
  std::shared_ptr<std::atomic<bool>> Stop;
  bool terminate() override {
    return (When && std::chrono::steady_clock::now() > *When) ||
           (Stop && Stop->load(std::memory_order_relaxed));
  }
};

cl::opt<bool> LazyReads("sat-array-lazy", cl::Hidden, cl::init(true),
                        cl::desc("Make reads of an array at equal indices "
                                 "equal once a model breaks it, rather than "
                                 "as the reads are made (default on)"));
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

/// An array at one frame, as the writes and choices over the arrays it
/// starts from.
struct ArrayTerm {
  enum KindType { Base, Constant, Write, Ite } Kind;
  unsigned IndexWidth, ElementWidth;

  /// A term of the sort of array node \p N.
  ArrayTerm(KindType Kind, const Node &N, unsigned Left = 0, unsigned Right = 0)
      : Kind(Kind), IndexWidth(N.IndexWidth), ElementWidth(N.Width), Left(Left),
        Right(Right) {}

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
};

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

class SatBackend final : public Backend {
public:
  SatBackend(const Model &M, Start From, const EngineOptions &Opts);

  StringRef getName() const override { return "sat"; }
  Error addFrame() override;
  unsigned getNumFrames() const override { return Frames.size(); }
  Lit getTrue() override { return toLit(Aig::True); }
  Expected<Lit> getConstraints(unsigned Frame) override {
    return toLit(Frames[Frame].Constraints);
  }
  Expected<Lit> getBad(unsigned Frame, unsigned Index) override {
    return toLit(bitsOf(Frames[Frame].Bads[Index])[0]);
  }
  Expected<Lit> getAnyBad(unsigned Frame) override;
  Expected<Lit> getStatesDiffer(unsigned A, unsigned B) override;
  Error addClause(ArrayRef<Lit> Lits) override;
  Expected<SolveResult> solve(ArrayRef<Lit> Assumptions) override;
  std::string getReasonUnknown() const override { return ReasonUnknown; }
  Expected<bool> getValue(Lit L) override;
  Expected<APInt> getValue(unsigned Frame, unsigned Node) override;
  Expected<ArrayValue> getArrayValue(unsigned Frame, unsigned Node) override;

private:
  const Model &M;
  Start From;
  EngineOptions Opts;
  WordGraph Words;
  Aig G;
  BitBlaster Blaster;
  CaDiCaL::Solver Solver;
  Deadline Timer;
  std::string ReasonUnknown;

  /// Per node: its position among Model::Signals (inputs and states only).
  std::vector<unsigned> SignalIndex;
  /// Per node: whether its value depends on a state of the same frame.
  std::vector<bool> ReadsState;
  /// Per node: how many lines name it as an operand.
  std::vector<unsigned> NumUses;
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

  /// The array terms; per array node the term it has in the frame being
  /// built; per array input and state its place in Frame::Arrays.
  std::vector<ArrayTerm> Terms;
  std::vector<unsigned> CurrentArray, ArraySignal;
  unsigned NumArraySignals = 0;
  /// The reads made so far, by term and index bits.
  std::map<std::pair<unsigned, Bits>, Bits> ReadCache;
  /// Facts that hold on every run, not yet given to the solver.
  std::vector<AigLit> Lemmas;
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
  struct ArrayQuery {
    bool IsRead;
    /// A read: the term and the word of the index; an equality: the terms
    /// compared, the width of their indices and whether it is negated.
    unsigned A = 0, B = 0;
    WordRef Index = 0;
    unsigned IndexWidth = 0;
    bool Negated = false;
  };
  std::map<unsigned, ArrayQuery> ArrayQueries;

  /// Per AIG node: its CNF variable once it reached the solver, else 0; and
  /// which of its clauses are there: Implies says that the node implies its
  /// AND, Implied the converse.
  std::vector<int> CnfVar;
  enum Polarity : uint8_t { Implies = 1, Implied = 2 };
  std::vector<uint8_t> Encoded;
  int NumCnfVars = 1;
  /// Nodes and the polarities still to encode, and the clauses found.
  std::vector<std::pair<unsigned, uint8_t>> Pending;
  std::vector<int> Clauses;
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
  std::map<unsigned, ArrayValue> TermValues;
  std::vector<std::pair<bool, unsigned>> EvalStack;

  static Lit toLit(AigLit L) {
    Lit Var = Lit(Aig::getVar(L)) + 1;
    return Aig::isNegated(L) ? -Var : Var;
  }
  static AigLit toAig(Lit L) {
    return AigLit(std::abs(L) - 1) << 1 | AigLit(L < 0);
  }

  WordRef operandWord(Operand O) {
    WordRef W = Current[O.Node];
    return O.Negated ? Words.negate(W) : W;
  }
  void makeWords(bool OfStates);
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
  unsigned addTerm(ArrayTerm T);
  unsigned freshBase(unsigned Node);
  /// Returns the bits of the element at \p Index of term \p Term.
  Bits read(unsigned Term, const Bits &Index);
  Bits readBase(unsigned Term, const Bits &Index);
  AigLit equalBits(ArrayRef<AigLit> A, ArrayRef<AigLit> B);
  /// Returns whether terms \p A and \p B, arrays with \p IndexWidth-bit
  /// indices, agree at every index.
  AigLit equalArrays(unsigned IndexWidth, unsigned A, unsigned B);
  /// The element of term \p Term at an index that no read or write names.
  Bits restOf(unsigned Term);
  /// Whether the lemmas on the cells that no read or write names may be
  /// wrong. They hold on every run where some index of their width is
  /// written by none of the writes: the rest of each base may then be its
  /// element there, where every term holds its rest. That is sure only
  /// when there are fewer writes with indices of their own than indices.
  bool restIsNamed() const;
  /// Adds the lemmas that the last model breaks for the equalities of
  /// arrays compared on demand; returns whether there was one.
  bool refineComparisons();
  /// Whether the bits of word \p Index were made before the last model.
  bool blastedAtModel(unsigned Index) const;
  /// The value of word \p W and of term \p Term in the run of the last
  /// model, made of no new node: see evaluate.
  APInt wordValue(WordRef W);
  const ArrayValue &termValue(unsigned Term);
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
  /// Makes the bits of every term that an equality of arrays compares, so
  /// that the model gives them all.
  void blastComparedTerms();
  /// With lazy reads: adds the lemmas that the last model breaks, two reads
  /// of a base at equal indices with different elements; returns whether
  /// there was one.
  bool refineReads();
  APInt valueOf(ArrayRef<AigLit> B);
  void blastArrayNode(unsigned Node);
  /// The term of the init value of array state \p S at the first frame.
  unsigned initTerm(const StateInfo &S);
  /// Gives the lemmas to the solver for good.
  void addLemmas();
  /// A fresh word that stands for \p Q.
  WordRef queryWord(unsigned Width, ArrayQuery Q);
  /// The bits of the query that fresh word \p Index stands for.
  Bits blastQuery(const ArrayQuery &Q);
  /// Makes the bits of term \p Term's own words.
  void blastTerm(unsigned Term);
  /// Makes the bits of every term that \p Term reaches.
  void blastTerms(unsigned Term);
  /// Bit-blasts word \p Index and every word it reads that is not yet.
  void blast(unsigned Index);
  void blastOne(unsigned Index);
  /// The bits of \p W, negation applied, bit-blasting it first if need be.
  Bits bitsOf(WordRef W);
  /// Adds the clauses of the cone of \p L; returns its CNF literal.
  int encode(AigLit L);
  int cnfLit(AigLit L) const {
    int Var = CnfVar[Aig::getVar(L)];
    return Aig::isNegated(L) ? -Var : Var;
  }
  /// Brings the simulation of the last model up to every node of the graph.
  void simulate();
};

SatBackend::SatBackend(const Model &M, Start From, const EngineOptions &Opts)
    : M(M), From(From), Opts(Opts),
      // In an inductive step, from free states, the choice between a count
      // and its increment is what the solver splits on.
      Words(WordGraph::Options{UseFolding, UseWordHashing,
                               UseSums && From == Start::Init}),
      G(Aig::Options{UseHashing, UseRewriting}),
      Blaster(G,
              BitBlaster::Options{UseColumnMultiplier, UseConstantMultiplier}),
      SignalIndex(M.Nodes.size(), 0), ReadsState(M.Nodes.size()),
      NumUses(M.Nodes.size(), 0), Current(M.Nodes.size(), 0),
      CurrentArray(M.Nodes.size(), 0), ArraySignal(M.Nodes.size(), 0) {
  for (auto [Position, Index] : enumerate(M.Signals)) {
    SignalIndex[Index] = Position;
    if (M.Nodes[Index].isArray())
      ArraySignal[Index] = NumArraySignals++;
  }
  for (const Node &N : M.Nodes)
    for (Operand O : N.Args)
      ++NumUses[O.Node];
  for (unsigned I = 0, E = M.Nodes.size(); I != E; ++I) {
    const Node &N = M.Nodes[I];
    if (N.isValue())
      ReadsState[I] = N.Kind == Op::State || any_of(N.Args, [&](Operand O) {
                        return ReadsState[O.Node];
                      });
  }
  // CaDiCaL prints some findings, such as a clause false at the root, on
  // standard output, which is the tool's.
  Solver.set("quiet", 1);
  // Variable elimination would run again at every call on the growing
  // unrolling and give back the variables that each new frame names.
  Solver.set("elim", 0);
  for (const std::string &Option : SolverOptions)
    Solver.set_long_option(("--" + Option).c_str());
  // The constant node is CNF variable 1, and false.
  Solver.add(-1);
  Solver.add(0);
  CnfVar.push_back(1);
  Encoded.push_back(Implies | Implied);
  Timer.Stop = Opts.Stop;
  if (Opts.TimeoutSeconds || Opts.Deadline || Opts.Stop)
    Solver.connect_terminator(&Timer);
}

bool SatBackend::mayMoveIntoSum(const Node &N) const {
  if (N.Kind != Op::Ite)
    return true;
  return all_of(ArrayRef<Operand>(N.Args).drop_front(), [&](Operand O) {
    Op Kind = M.Nodes[O.Node].Kind;
    return (Kind != Op::Add && Kind != Op::Sub) || NumUses[O.Node] == 1;
  });
}

void SatBackend::makeWords(bool OfStates) {
  SmallVector<WordRef, 3> Args;
  for (unsigned I = 0, E = M.Nodes.size(); I != E; ++I) {
    const Node &N = M.Nodes[I];
    if (!N.isValue() || N.Kind == Op::State || ReadsState[I] != OfStates)
      continue;
    if (isArrayOperator(M, N)) {
      // The probe leaves the arrays out: a read or a comparison of arrays
      // is a placeholder, which no definition may read.
      if (!Probing)
        blastArrayNode(I);
      else if (!N.isArray())
        Placeholders.insert(
            WordGraph::getIndex(Current[I] = Words.makeFresh(N.Width)));
      continue;
    }
    switch (N.Kind) {
    case Op::Input:
      if (N.isArray()) {
        if (!Probing)
          CurrentArray[I] = freshBase(I);
      } else {
        Current[I] = freshWord(I, N.Width);
      }
      break;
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
      Current[I] = Words.make(N, Args, mayMoveIntoSum(N));
      break;
    }
  }
}

void SatBackend::blastOne(unsigned Index) {
  Bits Out;
  const Node *Operator = Words.getOperator(Index);
  WordRef Ref = WordRef(Index) << 1;
  if (Words.isConstant(Ref)) {
    Out = BitBlaster::constant(Words.getValue(Ref));
  } else if (!Operator) {
    auto Query = ArrayQueries.find(Index);
    if (Query != ArrayQueries.end())
      Out = blastQuery(Query->second);
    else
      for (unsigned I = 0, E = Words.getWidth(Ref); I != E; ++I)
        Out.push_back(G.makeInput());
  } else {
    SmallVector<Bits, 3> Args;
    for (WordRef A : Words.getArgs(Index))
      Args.push_back(bitsOf(A));
    bool AllConstant = all_of(Args, [](const Bits &B) {
      return all_of(B, [](AigLit L) { return Aig::isConstant(L); });
    });
    if (UseFolding && AllConstant) {
      // The word's operands fold only in the graph (x & ~x, say).
      SmallVector<APInt, 3> Values;
      for (const Bits &B : Args) {
        APInt V(B.size(), 0);
        for (unsigned I = 0, E = B.size(); I != E; ++I)
          if (B[I] == Aig::True)
            V.setBit(I);
        Values.push_back(std::move(V));
      }
      Out = BitBlaster::constant(evaluateOperator(*Operator, Values));
    } else {
      SmallVector<ArrayRef<AigLit>, 3> Refs(Args.begin(), Args.end());
      Out = Blaster.blast(*Operator, Refs);
    }
  }
  BitsStart[Index] = BitPool.size();
  BitPool.insert(BitPool.end(), Out.begin(), Out.end());
}

void SatBackend::blast(unsigned Root) {
  BitsStart.resize(Words.getNumWords(), NotBlasted);
  if (BitsStart[Root] != NotBlasted)
    return;
  // Operands first, without recursion: a chain of words through the frames
  // can be as deep as the unrolling is long. Blasting a read of an array
  // blasts its index first, through a call of its own, which leaves the
  // entries below its start to this one.
  size_t Base = BlastStack.size();
  BlastStack.push_back(Root);
  while (BlastStack.size() > Base) {
    unsigned Index = BlastStack.back();
    if (BitsStart[Index] != NotBlasted) {
      BlastStack.pop_back();
      continue;
    }
    bool Ready = true;
    for (WordRef A : Words.getArgs(Index)) {
      if (BitsStart[WordGraph::getIndex(A)] == NotBlasted) {
        BlastStack.push_back(WordGraph::getIndex(A));
        Ready = false;
      }
    }
    if (!Ready)
      continue;
    BlastStack.pop_back();
    blastOne(Index);
  }
}

Bits SatBackend::bitsOf(WordRef W) {
  unsigned Index = WordGraph::getIndex(W);
  blast(Index);
  ArrayRef<AigLit> Pool(BitPool);
  ArrayRef<AigLit> B = Pool.slice(BitsStart[Index], Words.getWidth(W));
  Bits Out(B.begin(), B.end());
  if (WordGraph::isNegated(W))
    for (AigLit &L : Out)
      L = Aig::negate(L);
  return Out;
}

WordRef SatBackend::queryWord(unsigned Width, ArrayQuery Q) {
  WordRef W = Words.makeFresh(Width);
  ArrayQueries[WordGraph::getIndex(W)] = Q;
  return W;
}

Bits SatBackend::blastQuery(const ArrayQuery &Q) {
  if (Q.IsRead)
    return read(Q.A, bitsOf(Q.Index));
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

Bits SatBackend::read(unsigned Term, const Bits &Index) {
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
    ArrayTerm T(ArrayTerm::Write, N, Term(0));
    T.IndexWord = operandWord(N.Args[1]);
    T.ElementWord = operandWord(N.Args[2]);
    T.Blasted = false;
    CurrentArray[Index] = addTerm(std::move(T));
    return;
  }
  case Op::Ite: {
    WordRef C = operandWord(N.Args[0]);
    if (Words.isConstant(C)) {
      CurrentArray[Index] = Term(Words.getValue(C).isOne() ? 1 : 2);
      return;
    }
    ArrayTerm T(ArrayTerm::Ite, N, Term(1), Term(2));
    T.ConditionWord = C;
    T.Blasted = false;
    CurrentArray[Index] = addTerm(std::move(T));
    return;
  }
  case Op::Eq:
  case Op::Neq: {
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

void SatBackend::makeFrameWords(
    unsigned K, ArrayRef<WordRef> NextWords, ArrayRef<unsigned> NextTerms,
    SmallVectorImpl<const StateInfo *> &InitEquations) {
  // What reads no state comes first, so that an init value that reads no
  // state can be the state's word itself.
  makeWords(/*OfStates=*/false);
  for (auto [Position, S] : enumerate(M.States)) {
    unsigned Width = M.Nodes[S.Node].Width;
    if (M.Nodes[S.Node].isArray()) {
      if (Probing)
        continue;
      if (K && S.Next) {
        CurrentArray[S.Node] = NextTerms[Position];
      } else if (!K && From == Start::Init && S.Init &&
                 !ReadsState[S.Init->Node]) {
        CurrentArray[S.Node] = initTerm(S);
      } else {
        CurrentArray[S.Node] = freshBase(S.Node);
        if (!K && From == Start::Init && S.Init)
          InitEquations.push_back(&S);
      }
      continue;
    }
    if (K && S.Next) {
      Current[S.Node] = NextWords[Position];
    } else if (!K && From == Start::Init && S.Init) {
      if (ReadsState[S.Init->Node]) {
        Current[S.Node] = freshWord(S.Node, Width);
        InitEquations.push_back(&S);
      } else {
        Current[S.Node] = operandWord(*S.Init);
      }
    } else {
      Current[S.Node] = freshWord(S.Node, Width);
    }
  }
  makeWords(/*OfStates=*/true);
}

WordRef SatBackend::freshWord(unsigned Node, unsigned Width) {
  if (Fresh[Node] != NoWord)
    return Fresh[Node];
  WordRef W = Words.makeFresh(Width);
  if (Probing)
    Fresh[Node] = W;
  return W;
}

void SatBackend::defineInputs() {
  DenseMap<unsigned, unsigned> InputOf;
  for (unsigned Index : M.Inputs)
    if (!M.Nodes[Index].isArray())
      InputOf[WordGraph::getIndex(Fresh[Index])] = Index;
  SmallVector<WordRef, 8> Constraints;
  for (Operand C : M.Constraints)
    Constraints.push_back(operandWord(C));
  for (const Definition &D : findDefinitions(
           Words, Constraints,
           [&](unsigned Word) { return InputOf.count(Word) != 0; },
           [&](unsigned Word) { return !Placeholders.count(Word); }))
    Fresh[InputOf[WordGraph::getIndex(D.Fresh)]] = D.Value;
  Placeholders.clear();
}

Error SatBackend::addFrame() {
  unsigned K = Frames.size();
  Frame F;
  // The next values of the frame before, while Current still holds it.
  std::vector<WordRef> NextWords;
  std::vector<unsigned> NextTerms;
  if (K)
    for (const StateInfo &S : M.States) {
      bool IsArray = M.Nodes[S.Node].isArray();
      NextWords.push_back(S.Next && !IsArray ? operandWord(*S.Next) : 0);
      NextTerms.push_back(S.Next && IsArray ? CurrentArray[S.Next->Node] : 0);
    }
  // A first pass on words alone finds the inputs that the constraints
  // define (a reset that must be high at step 0 alone, say); the frame is
  // then made with each such input replaced by its value, so that what it
  // decides folds before anything reaches the solver.
  SmallVector<const StateInfo *, 8> InitEquations;
  Fresh.assign(M.Nodes.size(), NoWord);
  if (UseDefinitions && !M.Constraints.empty()) {
    Probing = true;
    makeFrameWords(K, NextWords, NextTerms, InitEquations);
    Probing = false;
    InitEquations.clear();
    defineInputs();
  }
  makeFrameWords(K, NextWords, NextTerms, InitEquations);

  Bits Holds;
  for (const StateInfo *S : InitEquations) {
    const Node &N = M.Nodes[S->Node];
    if (N.isArray()) {
      Holds.push_back(
          equalArrays(N.IndexWidth, CurrentArray[S->Node], initTerm(*S)));
      continue;
    }
    Bits Init = bitsOf(operandWord(*S->Init));
    Bits State = bitsOf(Current[S->Node]);
    for (unsigned I = 0, E = Init.size(); I != E; ++I)
      Holds.push_back(G.makeXnor(Init[I], State[I]));
  }
  for (Operand C : M.Constraints)
    Holds.push_back(bitsOf(operandWord(C))[0]);
  F.Constraints = G.makeAndAll(Holds);
  for (Operand B : M.Bads)
    F.Bads.push_back(operandWord(B));
  F.Arrays.resize(NumArraySignals);
  for (unsigned Index : M.Signals) {
    F.Signals.push_back(M.Nodes[Index].isArray() ? 0 : Current[Index]);
    if (M.Nodes[Index].isArray())
      F.Arrays[ArraySignal[Index]] = CurrentArray[Index];
  }
  Frames.push_back(std::move(F));
  addLemmas();
  return Error::success();
}

void SatBackend::addLemmas() {
  for (AigLit L : Lemmas) {
    Solver.add(encode(L));
    Solver.add(0);
  }
  Lemmas.clear();
}

Expected<Lit> SatBackend::getAnyBad(unsigned Frame) {
  Bits Bads;
  for (WordRef B : Frames[Frame].Bads)
    Bads.push_back(bitsOf(B)[0]);
  return toLit(G.makeOrAll(Bads));
}

Expected<Lit> SatBackend::getStatesDiffer(unsigned A, unsigned B) {
  Bits Differ;
  for (const StateInfo &S : M.States) {
    if (!S.Next)
      continue;
    const Node &N = M.Nodes[S.Node];
    if (N.isArray()) {
      Differ.push_back(Aig::negate(
          equalArrays(N.IndexWidth, Frames[A].Arrays[ArraySignal[S.Node]],
                      Frames[B].Arrays[ArraySignal[S.Node]])));
      continue;
    }
    unsigned Position = SignalIndex[S.Node];
    Bits InA = bitsOf(Frames[A].Signals[Position]);
    Bits InB = bitsOf(Frames[B].Signals[Position]);
    for (unsigned I = 0, E = InA.size(); I != E; ++I)
      Differ.push_back(G.makeXor(InA[I], InB[I]));
  }
  return toLit(G.makeOrAll(Differ));
}
int SatBackend::encode(AigLit L) {
  CnfVar.resize(G.getNumNodes(), 0);
  Encoded.resize(G.getNumNodes(), 0);
  // A literal true in a clause or an assumption must imply its node's
  // value: a positive one needs the node's Implies half, a negative one the
  // Implied half. Without polarities every node gets both.
  auto Needed = [](AigLit Edge, bool Positive) -> uint8_t {
    if (!UsePolarity)
      return Implies | Implied;
    return Positive != Aig::isNegated(Edge) ? Implies : Implied;
  };
  auto VarOf = [&](unsigned Var) {
    if (!CnfVar[Var])
      CnfVar[Var] = ++NumCnfVars;
    return CnfVar[Var];
  };
  Pending.push_back({Aig::getVar(L), Needed(L, true)});
  while (!Pending.empty()) {
    auto [Var, Want] = Pending.back();
    Pending.pop_back();
    uint8_t Missing = Want & ~Encoded[Var];
    if (!Missing)
      continue;
    Encoded[Var] |= Missing;
    int Out = VarOf(Var);
    if (G.isInput(Var))
      continue;
    AigLit C, T, E;
    if (UseIteClauses && G.matchIte(Var, C, T, E)) {
      // The node is ~ite(C, T, E): one variable and two clauses a half,
      // where the AND nodes under it would take two more variables.
      int CL = VarOf(Aig::getVar(C)), TL = VarOf(Aig::getVar(T)),
          EL = VarOf(Aig::getVar(E));
      CL = Aig::isNegated(C) ? -CL : CL;
      TL = Aig::isNegated(T) ? -TL : TL;
      EL = Aig::isNegated(E) ? -EL : EL;
      Pending.push_back({Aig::getVar(C), Needed(C, true)});
      Pending.push_back({Aig::getVar(C), Needed(C, false)});
      if (Missing & Implies) {
        Clauses.insert(Clauses.end(), {-Out, -CL, -TL, 0, -Out, CL, -EL, 0});
        Pending.push_back({Aig::getVar(T), Needed(T, false)});
        Pending.push_back({Aig::getVar(E), Needed(E, false)});
      }
      if (Missing & Implied) {
        Clauses.insert(Clauses.end(), {Out, -CL, TL, 0, Out, CL, EL, 0});
        Pending.push_back({Aig::getVar(T), Needed(T, true)});
        Pending.push_back({Aig::getVar(E), Needed(E, true)});
      }
      continue;
    }
    AigLit Left = G.getLeft(Var), Right = G.getRight(Var);
    int A = VarOf(Aig::getVar(Left)), B = VarOf(Aig::getVar(Right));
    A = Aig::isNegated(Left) ? -A : A;
    B = Aig::isNegated(Right) ? -B : B;
    if (Missing & Implies) {
      Clauses.insert(Clauses.end(), {-Out, A, 0, -Out, B, 0});
      Pending.push_back({Aig::getVar(Left), Needed(Left, true)});
      Pending.push_back({Aig::getVar(Right), Needed(Right, true)});
    }
    if (Missing & Implied) {
      Clauses.insert(Clauses.end(), {Out, -A, -B, 0});
      Pending.push_back({Aig::getVar(Left), Needed(Left, false)});
      Pending.push_back({Aig::getVar(Right), Needed(Right, false)});
    }
  }
  if (!Clauses.empty()) {
    Solver.reserve(NumCnfVars);
    for (int Lit : Clauses)
      Solver.add(Lit);
    Clauses.clear();
  }
  return cnfLit(L);
}

Error SatBackend::addClause(ArrayRef<Lit> Lits) {
  SmallVector<int, 8> Clause;
  for (Lit L : Lits)
    Clause.push_back(encode(toAig(L)));
  for (int L : Clause)
    Solver.add(L);
  Solver.add(0);
  return Error::success();
}

Expected<SolveResult> SatBackend::solve(ArrayRef<Lit> Assumptions) {
  addLemmas();
  if (uint64_t Limit = Opts.getCallLimitMs())
    Timer.When =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(Limit);
  if (Opts.mustStop()) {
    ReasonUnknown = "stopped";
    return SolveResult::Unknown;
  }
  while (true) {
    HaveSimulation = false;
    WordValues.clear();
    TermValues.clear();
    blastComparedTerms();
    addLemmas();
    SmallVector<int, 4> Assumed;
    for (Lit L : Assumptions)
      Assumed.push_back(encode(toAig(L)));
    for (int L : Assumed)
      Solver.assume(L);
    if (PrintStats)
      errs() << "sat: frames " << Frames.size() << ", words "
             << Words.getNumWords() << ", AIG nodes " << G.getNumNodes()
             << ", CNF variables " << NumCnfVars << ", clauses "
             << Solver.irredundant() << "\n";
    switch (Solver.solve()) {
    case 10: {
      // Read the model before anything is made on it.
      simulate();
      bool Refined = LazyReads && refineReads();
      Refined |= refineComparisons();
      if (Refined) {
        addLemmas();
        continue;
      }
      return SolveResult::Sat;
    }
    case 20:
      if (!restIsNamed())
        return SolveResult::Unsat;
      ReasonUnknown = "an equality of arrays whose indices may name every cell";
      return SolveResult::Unknown;
    default:
      ReasonUnknown = "time limit";
      return SolveResult::Unknown;
    }
  }
}

void SatBackend::simulate() {
  if (HaveSimulation) {
    // Nodes made since the solve: their inputs never reached the solver.
    if (Simulated.size() != G.getNumNodes())
      G.simulate(Simulated, Simulated.size());
    return;
  }
  Simulated.assign(G.getNumNodes(), 0);
  for (unsigned Var = 1, E = CnfVar.size(); Var != E; ++Var)
    if (CnfVar[Var] && G.isInput(Var) && Solver.val(CnfVar[Var]) > 0)
      Simulated[Var] = 1;
  G.simulate(Simulated);
  HaveSimulation = true;
  PoolAtModel = BitPool.size();
  NodesAtModel = G.getNumNodes();
}

Expected<bool> SatBackend::getValue(Lit L) {
  simulate();
  return Aig::valueOf(toAig(L), Simulated) & 1;
}

Expected<APInt> SatBackend::getValue(unsigned FrameIndex, unsigned Node) {
  return wordValue(Frames[FrameIndex].Signals[SignalIndex[Node]]);
}

APInt SatBackend::valueOf(ArrayRef<AigLit> B) {
  APInt Value(B.size(), 0);
  for (unsigned I = 0, E = B.size(); I != E; ++I)
    // An input made since the simulation is 0, like those the solver
    // never saw.
    if (Aig::getVar(B[I]) < Simulated.size() &&
        (Aig::valueOf(B[I], Simulated) & 1))
      Value.setBit(I);
  return Value;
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

// The values of a run are read from the model without making a node: a read
// made now would be fresh bits that the solver never saw, 0 in the
// simulation, where an earlier read of the same cell may hold another value.
// A word whose bits were made before the model takes their simulated value;
// any other is computed from its operands as the evaluator would, a fresh
// word being 0 and a read or an equality of arrays being computed on the
// values of the terms; a term is computed from the values of its words, a
// base holding what its reads before the model found.
bool SatBackend::blastedAtModel(unsigned Index) const {
  return Index < BitsStart.size() && BitsStart[Index] != NotBlasted &&
         BitsStart[Index] < PoolAtModel;
}

APInt SatBackend::wordValue(WordRef W) {
  unsigned Index = WordGraph::getIndex(W);
  evaluate(/*IsTerm=*/false, Index);
  APInt Value = *WordValues[Index];
  if (WordGraph::isNegated(W))
    Value.flipAllBits();
  return Value;
}

const ArrayValue &SatBackend::termValue(unsigned Term) {
  evaluate(/*IsTerm=*/true, Term);
  return TermValues.at(Term);
}

void SatBackend::evaluate(bool IsTerm, unsigned Root) {
  simulate();
  WordValues.resize(Words.getNumWords());
  EvalStack.push_back({IsTerm, Root});
  while (!EvalStack.empty()) {
    // An item that is not done pushed what it waits for.
    auto [ItemIsTerm, Item] = EvalStack.back();
    if (ItemIsTerm ? evaluateTerm(Item) : evaluateWord(Item))
      EvalStack.pop_back();
  }
}

bool SatBackend::evaluateWord(unsigned Index) {
  std::optional<APInt> &Slot = WordValues[Index];
  if (Slot)
    return true;
  WordRef Ref = WordRef(Index) << 1;
  size_t Pending = EvalStack.size();
  auto Need = [&](WordRef W) -> const APInt * {
    const std::optional<APInt> &V = WordValues[WordGraph::getIndex(W)];
    if (!V)
      EvalStack.push_back({false, WordGraph::getIndex(W)});
    return V ? &*V : nullptr;
  };
  auto NeedTerm = [&](unsigned Term) -> const ArrayValue * {
    auto It = TermValues.find(Term);
    if (It == TermValues.end()) {
      EvalStack.push_back({true, Term});
      return nullptr;
    }
    return &It->second;
  };
  if (blastedAtModel(Index)) {
    ArrayRef<AigLit> Pool(BitPool);
    Slot = valueOf(Pool.slice(BitsStart[Index], Words.getWidth(Ref)));
    return true;
  }
  if (Words.isConstant(Ref)) {
    Slot = Words.getValue(Ref);
    return true;
  }
  if (const Node *Operator = Words.getOperator(Index)) {
    SmallVector<APInt, 3> Args;
    for (WordRef A : Words.getArgs(Index))
      if (const APInt *V = Need(A))
        Args.push_back(WordGraph::isNegated(A) ? ~*V : *V);
    if (EvalStack.size() != Pending)
      return false;
    Slot = evaluateOperator(*Operator, Args);
    return true;
  }
  auto Query = ArrayQueries.find(Index);
  if (Query == ArrayQueries.end()) {
    // Free: no query reached it.
    Slot = APInt::getZero(Words.getWidth(Ref));
    return true;
  }
  const ArrayQuery &Q = Query->second;
  if (Q.IsRead) {
    const ArrayValue *Array = NeedTerm(Q.A);
    const APInt *At = Need(Q.Index);
    if (!Array || !At)
      return false;
    APInt I = WordGraph::isNegated(Q.Index) ? ~*At : *At;
    Slot = Array->read(I);
    return true;
  }
  const ArrayValue *A = NeedTerm(Q.A), *B = NeedTerm(Q.B);
  if (!A || !B)
    return false;
  Slot = APInt(1, (*A == *B) != Q.Negated);
  return true;
}

bool SatBackend::evaluateTerm(unsigned Root) {
  if (TermValues.count(Root))
    return true;
  auto Value = [&](WordRef W) -> std::optional<APInt> {
    const std::optional<APInt> &V = WordValues[WordGraph::getIndex(W)];
    if (!V) {
      EvalStack.push_back({false, WordGraph::getIndex(W)});
      return std::nullopt;
    }
    return WordGraph::isNegated(W) ? ~*V : *V;
  };
  // The writes from the root down the arms that the conditions choose, to a
  // term whose value is known or needs no other.
  SmallVector<unsigned, 16> Writes;
  unsigned Term = Root;
  while (!TermValues.count(Term)) {
    const ArrayTerm &T = Terms[Term];
    if (T.Kind == ArrayTerm::Write) {
      Writes.push_back(Term);
      Term = T.Left;
      continue;
    }
    if (T.Kind == ArrayTerm::Ite) {
      std::optional<APInt> C = Value(T.ConditionWord);
      if (!C)
        return false;
      Term = C->isOne() ? T.Left : T.Right;
      continue;
    }
    if (T.Kind == ArrayTerm::Constant) {
      std::optional<APInt> Element = Value(T.ElementWord);
      if (!Element)
        return false;
      TermValues.try_emplace(Term, T.IndexWidth, std::move(*Element));
      break;
    }
    TermValues.try_emplace(Term, baseValue(Term));
  }
  size_t Pending = EvalStack.size();
  SmallVector<std::pair<APInt, APInt>, 16> Cells;
  for (unsigned W : reverse(Writes)) {
    std::optional<APInt> Index = Value(Terms[W].IndexWord);
    std::optional<APInt> Element = Value(Terms[W].ElementWord);
    if (Index && Element)
      Cells.emplace_back(std::move(*Index), std::move(*Element));
  }
  if (EvalStack.size() != Pending)
    return false;
  ArrayValue Result = TermValues.at(Term);
  for (auto &[Index, Element] : Cells)
    Result.write(Index, std::move(Element));
  TermValues.try_emplace(Root, std::move(Result));
  return true;
}

ArrayValue SatBackend::baseValue(unsigned Term) {
  const ArrayTerm &T = Terms[Term];
  auto Made = [&](const Bits &B) {
    return !B.empty() && Aig::getVar(B[0]) < NodesAtModel;
  };
  ArrayValue Value(T.IndexWidth, Made(T.Rest) ? valueOf(T.Rest)
                                              : APInt::getZero(T.ElementWidth));
  for (const auto &[Index, Element] : T.Reads)
    if (Made(Element))
      Value.write(valueOf(Index), valueOf(Element));
  return Value;
}

void SatBackend::blastComparedTerms() {
  // Blasting may add equalities of arrays.
  for (unsigned I = 0; I != Comparisons.size(); ++I) {
    unsigned A = Comparisons[I].A, B = Comparisons[I].B;
    blastTerms(A);
    blastTerms(B);
  }
}

Expected<ArrayValue> SatBackend::getArrayValue(unsigned FrameIndex,
                                               unsigned Node) {
  return termValue(Frames[FrameIndex].Arrays[ArraySignal[Node]]);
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

} // namespace

Expected<std::unique_ptr<Backend>>
norvex::mc::createSatBackend(const Model &M, Start From,
                             const EngineOptions &Opts) {
  return std::make_unique<SatBackend>(M, From, Opts);
}
