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
/// or assumed (CnfEncoder.h). A backend literal names an AIG node (its
/// index plus one, negative when negated). Values after a solve come from
/// the simulation of the graph on CaDiCaL's model (RunValues.h), so every
/// value read agrees with the circuit.
///
/// Arrays are eliminated (ArrayEliminator.h): reads and equalities of
/// arrays are fresh words until a query reaches them, and each solve is
/// repeated while its model breaks a lemma that the eliminator then adds.
///
//===----------------------------------------------------------------------===//

#include "SatBackend.h"
#include "Core/FrameBuilder.h"
#include "Definitions.h"
#include "norvex/btor2/Eval.h"
#include "llvm/ADT/STLExtras.h"
#include "llvm/Support/raw_ostream.h"
#include <cstdlib>

using namespace llvm;
using namespace norvex::btor2;
using namespace norvex::mc;
using namespace norvex::mc::sat;

SatBackend::SatBackend(const Model &M, Start From, const EngineOptions &Opts,
                       SatOptions Chosen)
    : M(M), From(From), Opts(Opts), Settings(std::move(Chosen)),
      // In an inductive step, from free states, the choice between a count
      // and its increment is what the solver splits on.
      Words(WordGraph::Options{
          Settings.Words.Fold, Settings.Words.Hash,
          Settings.Words.MoveIntoSums && From == Start::Init,
          Settings.Words.Bounds, Settings.Words.SplitConcats}),
      G(Aig::Options{Settings.Graph.Hash, Settings.Graph.Rewrite}),
      Blaster(G, BitBlaster::Options{Settings.Circuits.ColumnMultiplier,
                                     Settings.Circuits.ConstantMultiplier,
                                     Settings.Circuits.FreshDivision,
                                     Settings.Circuits.PlainArithmetic,
                                     Settings.Circuits.LeanCircuits}),
      Cnf(G,
          CnfEncoder::Options{Settings.Clauses.Polarity,
                              Settings.Clauses.IteClauses},
          [&](CaDiCaL::Solver &Solver) {
            // CaDiCaL prints some findings, such as a clause false at the
            // root, on standard output, which is the tool's.
            Solver.set("quiet", 1);
            // Variable elimination pays on the deep queries of an unrolling
            // from the initial states, though it runs again at every call
            // and gives back the variables that each new frame names; the
            // inductive steps' many short calls keep it off.
            Solver.set("elim",
                       Settings.Solver.Eliminate && From == Start::Init);
            for (const std::string &Option : Settings.Solver.Options)
              Solver.set_long_option(("--" + Option).c_str());
          }),
      Timer(Opts), SignalIndex(M.Nodes.size(), 0), Current(M.Nodes.size(), 0),
      ArraySignal(M.Nodes.size(), 0),
      Arrays(M, From, Settings.Arrays, Words, G, *this, Values, Lemmas),
      Values(Words, G, Blaster, Cnf, Blasted, Free, Arrays) {
  for (auto [Position, Index] : enumerate(M.Signals)) {
    SignalIndex[Index] = Position;
    if (M.Nodes[Index].isArray())
      ArraySignal[Index] = NumArraySignals++;
  }
  Timer.connect(Cnf.getSolver(), Opts);
}

bool SatBackend::mayMoveIntoSum(const Node &N) const {
  if (N.Kind != Op::Ite)
    return true;
  return all_of(ArrayRef<Operand>(N.Args).drop_front(), [&](Operand O) {
    Op Kind = M.Nodes[O.Node].Kind;
    return (Kind != Op::Add && Kind != Op::Sub) || M.NumUses[O.Node] == 1;
  });
}

void SatBackend::makeWord(unsigned I) {
  const Node &N = M.Nodes[I];
  if (isArrayOperator(M, N)) {
    // The probe leaves the arrays out: a read or a comparison of arrays
    // is a placeholder, which no definition may read.
    if (!Probing) {
      if (std::optional<WordRef> W = Arrays.makeOperator(I))
        Current[I] = *W;
    } else if (!N.isArray()) {
      Placeholders.insert(
          WordGraph::getIndex(Current[I] = Words.makeFresh(N.Width)));
    }
    return;
  }
  switch (N.Kind) {
  case Op::Input:
    if (N.isArray()) {
      if (!Probing)
        Arrays.makeInput(I);
    } else {
      Current[I] = freshWord(I, N.Width);
    }
    return;
  case Op::Const:
  case Op::Constd:
  case Op::Consth:
  case Op::Zero:
  case Op::One:
  case Op::Ones:
    Current[I] = Words.makeConstant(N.Value);
    return;
  default: {
    SmallVector<WordRef, 3> Args;
    for (Operand O : N.Args)
      Args.push_back(operandWord(O));
    Current[I] = Words.make(N, Args, mayMoveIntoSum(N));
    return;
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
    if (const ArrayQuery *Query = Arrays.getQuery(Index))
      Out = Arrays.blastQuery(*Query);
    else
      for (unsigned I = 0, E = Words.getWidth(Ref); I != E; ++I)
        Out.push_back(G.makeInput());
  } else {
    SmallVector<Bits, 3> Args;
    for (WordRef A : Words.getArgs(Index))
      Args.push_back(bitsOf(A));
    Out = blastOperator(*Operator, Args);
    if (Settings.Words.KnownBitsInCircuits)
      setKnownBits(Ref, Out);
  }
  Blasted.set(Index, Out);
}

void SatBackend::setKnownBits(WordRef W, MutableArrayRef<AigLit> Out) const {
  KnownBits K = Words.getKnownBits(W);
  if (K.isUnknown())
    return;
  for (unsigned I = 0, E = Out.size(); I != E; ++I)
    if (K.Zero[I])
      Out[I] = Aig::False;
    else if (K.One[I])
      Out[I] = Aig::True;
}

Bits SatBackend::blastOperator(const Node &Operator, ArrayRef<Bits> Args) {
  bool AllConstant = all_of(Args, [](const Bits &B) {
    return all_of(B, [](AigLit L) { return Aig::isConstant(L); });
  });
  if (Settings.Words.Fold && AllConstant) {
    // The word's operands fold only in the graph (x & ~x, say).
    SmallVector<APInt, 3> Values;
    for (const Bits &B : Args) {
      APInt V(B.size(), 0);
      for (unsigned I = 0, E = B.size(); I != E; ++I)
        if (B[I] == Aig::True)
          V.setBit(I);
      Values.push_back(std::move(V));
    }
    return BitBlaster::constant(evaluateOperator(Operator, Values));
  }
  SmallVector<ArrayRef<AigLit>, 3> Refs(Args.begin(), Args.end());
  Bits Out = Blaster.blast(Operator, Refs);
  append_range(Lemmas, Blaster.takeConditions());
  return Out;
}

void SatBackend::blast(unsigned Root) {
  Blasted.resize(Words.getNumWords());
  if (Blasted.isBlasted(Root))
    return;
  // Operands first, without recursion: a chain of words through the frames
  // can be as deep as the unrolling is long. Blasting a read of an array
  // blasts its index first, through a call of its own, which leaves the
  // entries below its start to this one.
  size_t Base = BlastStack.size();
  BlastStack.push_back(Root);
  while (BlastStack.size() > Base) {
    unsigned Index = BlastStack.back();
    if (Blasted.isBlasted(Index)) {
      BlastStack.pop_back();
      continue;
    }
    bool Ready = true;
    for (WordRef A : Words.getArgs(Index)) {
      if (!Blasted.isBlasted(WordGraph::getIndex(A))) {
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
  ArrayRef<AigLit> B = Blasted.get(Index, Words.getWidth(W));
  Bits Out(B.begin(), B.end());
  if (WordGraph::isNegated(W))
    for (AigLit &L : Out)
      L = Aig::negate(L);
  return Out;
}

namespace {

/// Makes a frame of words in the order every unrolling uses
/// (FrameBuilder.h).
struct WordFrameBuilder {
  SatBackend &B;
  unsigned K;
  ArrayRef<WordRef> NextWords;
  ArrayRef<unsigned> NextTerms;
  SmallVectorImpl<const StateInfo *> &InitEquations;

  void makeValue(unsigned Node) { B.makeWord(Node); }
  bool makeState(const StateInfo &S, unsigned Position, StateSource Source) {
    return B.makeStateWord(S, Position, Source, NextWords, NextTerms);
  }
  void equateInit(const StateInfo &S) { InitEquations.push_back(&S); }
};

} // namespace

bool SatBackend::makeStateWord(const StateInfo &S, unsigned Position,
                               StateSource Source, ArrayRef<WordRef> NextWords,
                               ArrayRef<unsigned> NextTerms) {
  const Node &N = M.Nodes[S.Node];
  if (N.isArray())
    return !Probing && Arrays.makeState(S, Position, Source, NextTerms);
  switch (Source) {
  case StateSource::Next:
    Current[S.Node] = NextWords[Position];
    return false;
  case StateSource::Init:
    Current[S.Node] = operandWord(*S.Init);
    return false;
  case StateSource::InitEquation:
  case StateSource::Fresh:
    Current[S.Node] = freshWord(S.Node, N.Width);
    return Source == StateSource::InitEquation;
  }
  llvm_unreachable("every source is handled");
}

void SatBackend::makeFrameWords(
    unsigned K, ArrayRef<WordRef> NextWords, ArrayRef<unsigned> NextTerms,
    SmallVectorImpl<const StateInfo *> &InitEquations) {
  WordFrameBuilder Builder{*this, K, NextWords, NextTerms, InitEquations};
  buildFrame(M, K, From, Builder);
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
  forgetQuery();
  unsigned K = Frames.size();
  Frame F;
  // The next values of the frame before, while Current still holds it.
  std::vector<WordRef> NextWords;
  std::vector<unsigned> NextTerms;
  if (K)
    for (const StateInfo &S : M.States) {
      bool IsArray = M.Nodes[S.Node].isArray();
      bool Made = S.Next && M.InCone[S.Node];
      NextWords.push_back(Made && !IsArray ? operandWord(*S.Next) : 0);
      NextTerms.push_back(Made && IsArray ? Arrays.getCurrent(S.Next->Node)
                                          : 0);
    }
  // A first pass on words alone finds the inputs that the constraints
  // define (a reset that must be high at step 0 alone, say); the frame is
  // then made with each such input replaced by its value, so that what it
  // decides folds before anything reaches the solver.
  SmallVector<const StateInfo *, 8> InitEquations;
  Fresh.assign(M.Nodes.size(), NoWord);
  if (Settings.Words.Define && !M.Constraints.empty()) {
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
      Holds.push_back(Arrays.equalArrays(
          N.IndexWidth, Arrays.getCurrent(S->Node), Arrays.initTerm(*S)));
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
      F.Arrays[ArraySignal[Index]] = Arrays.getCurrent(Index);
  }
  Frames.push_back(std::move(F));
  addLemmas();
  return Error::success();
}

void SatBackend::addLemmas() {
  CaDiCaL::Solver &Solver = Cnf.getSolver();
  for (AigLit L : Lemmas) {
    Solver.add(Cnf.encode(L));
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
    if (!S.Next || !M.InCone[S.Node])
      continue;
    const Node &N = M.Nodes[S.Node];
    if (N.isArray()) {
      Differ.push_back(Aig::negate(Arrays.equalArrays(
          N.IndexWidth, Frames[A].Arrays[ArraySignal[S.Node]],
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

Error SatBackend::addClause(ArrayRef<Lit> Lits) {
  forgetQuery();
  SmallVector<int, 8> Clause;
  for (Lit L : Lits)
    Clause.push_back(Cnf.encode(toAig(L)));
  CaDiCaL::Solver &Solver = Cnf.getSolver();
  for (int L : Clause)
    Solver.add(L);
  Solver.add(0);
  return Error::success();
}

Expected<SolveResult> SatBackend::solve(ArrayRef<Lit> Assumptions) {
  if (Settings.MaxNodes && G.getNumNodes() > Settings.MaxNodes) {
    ReasonUnknown = "the circuit has more than " +
                    std::to_string(Settings.MaxNodes) +
                    " nodes, the most it may have";
    return SolveResult::Unknown;
  }
  addLemmas();
  CaDiCaL::Solver &Solver = Cnf.getSolver();
  Timer.start(Opts);
  if (Opts.mustStop()) {
    ReasonUnknown = "stopped";
    return SolveResult::Unknown;
  }
  while (true) {
    Values.forget();
    Arrays.prepare();
    addLemmas();
    SmallVector<int, 4> Assumed;
    for (Lit L : Assumptions)
      Assumed.push_back(Cnf.encode(toAig(L)));
    for (int L : Assumed)
      Solver.assume(L);
    if (Settings.PrintStats)
      errs() << "sat: frames " << Frames.size() << ", words "
             << Words.getNumWords() << ", AIG nodes " << G.getNumNodes()
             << ", CNF variables " << Cnf.getNumVars() << ", clauses "
             << Solver.irredundant() << "\n";
    switch (Solver.solve()) {
    case 10: {
      // Read the model before anything is made on it.
      Values.simulate();
      if (Arrays.refine()) {
        addLemmas();
        continue;
      }
      return SolveResult::Sat;
    }
    case 20:
      if (!Arrays.restIsNamed())
        return SolveResult::Unsat;
      ReasonUnknown = "an equality of arrays whose indices may name every cell";
      return SolveResult::Unknown;
    default:
      ReasonUnknown = "time limit";
      return SolveResult::Unknown;
    }
  }
}

Expected<bool> SatBackend::getValue(Lit L) {
  Values.simulate();
  return Values.isTrue(toAig(L));
}

Expected<APInt> SatBackend::getValue(unsigned FrameIndex, unsigned Node) {
  return Values.wordValue(Frames[FrameIndex].Signals[SignalIndex[Node]]);
}

Expected<ArrayValue> SatBackend::getArrayValue(unsigned FrameIndex,
                                               unsigned Node) {
  return Values.termValue(Frames[FrameIndex].Arrays[ArraySignal[Node]]);
}

Expected<std::unique_ptr<Backend>>
norvex::mc::createSatBackend(const Model &M, Start From,
                             const EngineOptions &Opts, SatOptions Settings) {
  return std::make_unique<SatBackend>(M, From, Opts, Settings);
}
