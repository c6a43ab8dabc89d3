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
/// circuit.
///
//===----------------------------------------------------------------------===//

#include "Aig.h"
#include "BitBlaster.h"
#include "Words.h"
#include "norvex/btor2/Eval.h"
#include "norvex/mc/Backend.h"
#include "llvm/ADT/STLExtras.h"
#include "llvm/Support/CommandLine.h"
#include "llvm/Support/raw_ostream.h"
#include <cadical.hpp>
#include <chrono>
#include <cstdlib>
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
cl::opt<bool> PrintStats("sat-stats", cl::Hidden,
                         cl::desc("Print the sizes of the words, the graph "
                                  "and the clauses before each solve"));
cl::list<std::string>
    SolverOptions("sat-solver-option", cl::Hidden,
                  cl::desc("Set a CaDiCaL option, as NAME=VALUE"));

/// Stops CaDiCaL once a deadline has passed.
class Deadline final : public CaDiCaL::Terminator {
public:
  std::chrono::steady_clock::time_point When;
  bool terminate() override { return std::chrono::steady_clock::now() > When; }
};

/// What is kept of one frame: the words of its inputs and states, in the
/// order of Model::Signals, its constraints and its bad properties.
struct Frame {
  std::vector<WordRef> Signals;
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
  /// The word of every value node of the frame being built.
  std::vector<WordRef> Current;
  std::vector<Frame> Frames;

  /// Per word: where its bits start in BitPool once it is bit-blasted, else
  /// NotBlasted; and the words still to blast.
  static constexpr unsigned NotBlasted = ~0u;
  std::vector<unsigned> BitsStart;
  std::vector<AigLit> BitPool;
  std::vector<unsigned> BlastStack;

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
      Words(WordGraph::Options{UseFolding, UseWordHashing}),
      G(Aig::Options{UseHashing, UseRewriting}),
      Blaster(G,
              BitBlaster::Options{UseColumnMultiplier, UseConstantMultiplier}),
      SignalIndex(M.Nodes.size(), 0), ReadsState(M.Nodes.size()),
      Current(M.Nodes.size(), 0) {
  for (auto [Position, Index] : enumerate(M.Signals))
    SignalIndex[Index] = Position;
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
  for (const std::string &Option : SolverOptions)
    Solver.set_long_option(("--" + Option).c_str());
  // The constant node is CNF variable 1, and false.
  Solver.add(-1);
  Solver.add(0);
  CnfVar.push_back(1);
  Encoded.push_back(Implies | Implied);
  if (Opts.TimeoutSeconds)
    Solver.connect_terminator(&Timer);
}

void SatBackend::makeWords(bool OfStates) {
  SmallVector<WordRef, 3> Args;
  for (unsigned I = 0, E = M.Nodes.size(); I != E; ++I) {
    const Node &N = M.Nodes[I];
    if (!N.isValue() || N.Kind == Op::State || ReadsState[I] != OfStates)
      continue;
    switch (N.Kind) {
    case Op::Input:
      Current[I] = Words.makeFresh(N.Width);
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
      Current[I] = Words.make(N, Args);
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
  // can be as deep as the unrolling is long.
  BlastStack.push_back(Root);
  while (!BlastStack.empty()) {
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

Error SatBackend::addFrame() {
  unsigned K = Frames.size();
  Frame F;
  // The next values of the frame before, while Current still holds it.
  std::vector<WordRef> NextWords;
  if (K)
    for (const StateInfo &S : M.States)
      NextWords.push_back(S.Next ? operandWord(*S.Next) : 0);
  // What reads no state comes first, so that an init value that reads no
  // state can be the state's word itself.
  makeWords(/*OfStates=*/false);
  SmallVector<const StateInfo *, 8> InitEquations;
  for (auto [Position, S] : enumerate(M.States)) {
    unsigned Width = M.Nodes[S.Node].Width;
    if (K && S.Next) {
      Current[S.Node] = NextWords[Position];
    } else if (!K && From == Start::Init && S.Init) {
      if (ReadsState[S.Init->Node]) {
        Current[S.Node] = Words.makeFresh(Width);
        InitEquations.push_back(&S);
      } else {
        Current[S.Node] = operandWord(*S.Init);
      }
    } else {
      Current[S.Node] = Words.makeFresh(Width);
    }
  }
  makeWords(/*OfStates=*/true);

  Bits Holds;
  for (const StateInfo *S : InitEquations) {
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
  for (unsigned Index : M.Signals)
    F.Signals.push_back(Current[Index]);
  Frames.push_back(std::move(F));
  return Error::success();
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
  HaveSimulation = false;
  SmallVector<int, 4> Assumed;
  for (Lit L : Assumptions)
    Assumed.push_back(encode(toAig(L)));
  for (int L : Assumed)
    Solver.assume(L);
  if (Opts.TimeoutSeconds)
    Timer.When = std::chrono::steady_clock::now() +
                 std::chrono::seconds(Opts.TimeoutSeconds);
  if (PrintStats)
    errs() << "sat: frames " << Frames.size() << ", words "
           << Words.getNumWords() << ", AIG nodes " << G.getNumNodes()
           << ", CNF variables " << NumCnfVars << ", clauses "
           << Solver.irredundant() << "\n";
  switch (Solver.solve()) {
  case 10:
    return SolveResult::Sat;
  case 20:
    return SolveResult::Unsat;
  default:
    ReasonUnknown = "time limit";
    return SolveResult::Unknown;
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
}

Expected<bool> SatBackend::getValue(Lit L) {
  simulate();
  return Aig::valueOf(toAig(L), Simulated) & 1;
}

Expected<APInt> SatBackend::getValue(unsigned FrameIndex, unsigned Node) {
  Bits B = bitsOf(Frames[FrameIndex].Signals[SignalIndex[Node]]);
  simulate();
  APInt Value(B.size(), 0);
  for (unsigned I = 0, E = B.size(); I != E; ++I)
    if (Aig::valueOf(B[I], Simulated) & 1)
      Value.setBit(I);
  return Value;
}

} // namespace

Expected<std::unique_ptr<Backend>>
norvex::mc::createSatBackend(const Model &M, Start From,
                             const EngineOptions &Opts) {
  return std::make_unique<SatBackend>(M, From, Opts);
}
