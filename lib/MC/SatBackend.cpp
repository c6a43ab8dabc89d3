//===- SatBackend.cpp - The bit-level backend on CaDiCaL ------------------===//
///
/// \file
/// Every frame of the unrolling is bit-blasted into one and-inverter graph:
/// the states of frame K+1 are the very edges of frame K's next values, so
/// constants fold and structural hashing shares logic across frames. A
/// node whose operands are all constant is computed by the concrete
/// evaluator instead. Clauses reach CaDiCaL only for the cone of what is
/// asserted or assumed, one Tseitin encoding per AND node. A backend
/// literal names an AIG node (its index plus one, negative when negated);
/// CaDiCaL's variables are numbered densely in the order nodes reach it,
/// since it keeps every variable up to the largest one in its decision
/// queue. The constant node is variable 1, false by a unit clause. Values after a
/// solve come from simulating the graph on CaDiCaL's model, with the inputs
/// that never reached it taken as 0, so every value read agrees with the
/// circuit.
///
//===----------------------------------------------------------------------===//

#include "Aig.h"
#include "BitBlaster.h"
#include "norvex/btor2/Eval.h"
#include "norvex/mc/Backend.h"
#include "llvm/ADT/STLExtras.h"
#include "llvm/Support/CommandLine.h"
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
                         cl::desc("Compute nodes with constant operands "
                                  "with the evaluator (default on)"));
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
cl::list<std::string>
    SolverOptions("sat-solver-option", cl::Hidden,
                  cl::desc("Set a CaDiCaL option, as NAME=VALUE"));

/// Stops CaDiCaL once a deadline has passed.
class Deadline final : public CaDiCaL::Terminator {
public:
  std::chrono::steady_clock::time_point When;
  bool terminate() override { return std::chrono::steady_clock::now() > When; }
};

/// What is kept of one frame: the bits of its inputs and states, its
/// constraints and its bad properties.
struct Frame {
  std::vector<AigLit> Signals;
  AigLit Constraints = Aig::True;
  std::vector<AigLit> Bads;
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
    return toLit(Frames[Frame].Bads[Index]);
  }
  Expected<Lit> getAnyBad(unsigned Frame) override {
    return toLit(G.makeOrAll(Frames[Frame].Bads));
  }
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
  Aig G;
  BitBlaster Blaster;
  CaDiCaL::Solver Solver;
  Deadline Timer;
  std::string ReasonUnknown;

  /// Per node: where its bits start among a frame's bits (all value nodes)
  /// and among a frame's signals (inputs and states only).
  std::vector<unsigned> Offset, SignalOffset;
  unsigned NumBits = 0, NumSignalBits = 0;
  /// Per node: whether its value depends on a state of the same frame.
  std::vector<bool> ReadsState;
  /// The bits of every value node of the frame being built.
  std::vector<AigLit> Current;
  std::vector<Frame> Frames;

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

  ArrayRef<AigLit> bitsOf(unsigned Node) const {
    return ArrayRef<AigLit>(Current).slice(Offset[Node], M.Nodes[Node].Width);
  }
  Bits operandBits(Operand O) const;
  void setBits(unsigned Node, ArrayRef<AigLit> Bits);
  void freshBits(unsigned Node);
  void blastNode(unsigned Node);
  void blastNodes(bool OfStates);
  /// Adds the clauses of the cone of \p L; returns its CNF literal.
  int encode(AigLit L);
  int cnfLit(AigLit L) const {
    int Var = CnfVar[Aig::getVar(L)];
    return Aig::isNegated(L) ? -Var : Var;
  }
  void simulate();
};

SatBackend::SatBackend(const Model &M, Start From, const EngineOptions &Opts)
    : M(M), From(From), Opts(Opts), G(Aig::Options{UseHashing, UseRewriting}),
      Blaster(G,
              BitBlaster::Options{UseColumnMultiplier, UseConstantMultiplier}),
      Offset(M.Nodes.size(), 0), SignalOffset(M.Nodes.size(), 0),
      ReadsState(M.Nodes.size()) {
  for (unsigned I = 0, E = M.Nodes.size(); I != E; ++I) {
    const Node &N = M.Nodes[I];
    if (!N.isValue())
      continue;
    Offset[I] = NumBits;
    NumBits += N.Width;
    if (N.Kind == Op::Input || N.Kind == Op::State) {
      SignalOffset[I] = NumSignalBits;
      NumSignalBits += N.Width;
    }
    ReadsState[I] = N.Kind == Op::State || any_of(N.Args, [&](Operand O) {
                      return ReadsState[O.Node];
                    });
  }
  Current.resize(NumBits);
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

Bits SatBackend::operandBits(Operand O) const {
  ArrayRef<AigLit> B = bitsOf(O.Node);
  Bits Out(B.begin(), B.end());
  if (O.Negated)
    for (AigLit &L : Out)
      L = Aig::negate(L);
  return Out;
}

void SatBackend::setBits(unsigned Node, ArrayRef<AigLit> B) {
  std::copy(B.begin(), B.end(), Current.begin() + Offset[Node]);
}

void SatBackend::freshBits(unsigned Node) {
  for (unsigned I = 0; I != M.Nodes[Node].Width; ++I)
    Current[Offset[Node] + I] = G.makeInput();
}

void SatBackend::blastNode(unsigned Index) {
  const Node &N = M.Nodes[Index];
  SmallVector<Bits, 3> Args;
  for (Operand O : N.Args)
    Args.push_back(operandBits(O));
  bool AllConstant = all_of(Args, [](const Bits &B) {
    return all_of(B, [](AigLit L) { return Aig::isConstant(L); });
  });
  if (UseFolding && AllConstant) {
    SmallVector<APInt, 3> Values;
    for (const Bits &B : Args) {
      APInt V(B.size(), 0);
      for (unsigned I = 0, E = B.size(); I != E; ++I)
        if (B[I] == Aig::True)
          V.setBit(I);
      Values.push_back(std::move(V));
    }
    setBits(Index, BitBlaster::constant(evaluateOperator(N, Values)));
    return;
  }
  SmallVector<ArrayRef<AigLit>, 3> Refs(Args.begin(), Args.end());
  setBits(Index, Blaster.blast(N, Refs));
}

void SatBackend::blastNodes(bool OfStates) {
  for (unsigned I = 0, E = M.Nodes.size(); I != E; ++I) {
    const Node &N = M.Nodes[I];
    if (!N.isValue() || N.Kind == Op::State || ReadsState[I] != OfStates)
      continue;
    if (N.Kind == Op::Input)
      freshBits(I);
    else
      blastNode(I);
  }
}

Error SatBackend::addFrame() {
  unsigned K = Frames.size();
  Frame F;
  // The next values of the frame before, while Current still holds it.
  std::vector<Bits> NextBits;
  if (K)
    for (const StateInfo &S : M.States)
      NextBits.push_back(S.Next ? operandBits(*S.Next) : Bits());
  // What reads no state comes first, so that an init value that reads no
  // state can be the state's bits themselves.
  blastNodes(/*OfStates=*/false);
  SmallVector<const StateInfo *, 8> InitEquations;
  for (auto [Position, S] : enumerate(M.States)) {
    if (K && S.Next) {
      setBits(S.Node, NextBits[Position]);
    } else if (!K && From == Start::Init && S.Init) {
      if (ReadsState[S.Init->Node]) {
        freshBits(S.Node);
        InitEquations.push_back(&S);
      } else {
        setBits(S.Node, operandBits(*S.Init));
      }
    } else {
      freshBits(S.Node);
    }
  }
  blastNodes(/*OfStates=*/true);

  Bits Holds;
  for (const StateInfo *S : InitEquations) {
    Bits Init = operandBits(*S->Init);
    ArrayRef<AigLit> State = bitsOf(S->Node);
    for (unsigned I = 0, E = Init.size(); I != E; ++I)
      Holds.push_back(G.makeXnor(Init[I], State[I]));
  }
  for (Operand C : M.Constraints)
    Holds.push_back(operandBits(C)[0]);
  F.Constraints = G.makeAndAll(Holds);
  for (Operand B : M.Bads)
    F.Bads.push_back(operandBits(B)[0]);
  F.Signals.resize(NumSignalBits);
  for (unsigned Index : M.Signals) {
    ArrayRef<AigLit> B = bitsOf(Index);
    std::copy(B.begin(), B.end(), F.Signals.begin() + SignalOffset[Index]);
  }
  Frames.push_back(std::move(F));
  return Error::success();
}

Expected<Lit> SatBackend::getStatesDiffer(unsigned A, unsigned B) {
  Bits Differ;
  for (const StateInfo &S : M.States) {
    if (!S.Next)
      continue;
    unsigned Start = SignalOffset[S.Node];
    for (unsigned I = 0; I != M.Nodes[S.Node].Width; ++I)
      Differ.push_back(G.makeXor(Frames[A].Signals[Start + I],
                                 Frames[B].Signals[Start + I]));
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
  if (HaveSimulation)
    return;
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
  simulate();
  const Frame &F = Frames[FrameIndex];
  unsigned Width = M.Nodes[Node].Width;
  APInt Value(Width, 0);
  for (unsigned I = 0; I != Width; ++I)
    if (Aig::valueOf(F.Signals[SignalOffset[Node] + I], Simulated) & 1)
      Value.setBit(I);
  return Value;
}

} // namespace

Expected<std::unique_ptr<Backend>>
norvex::mc::createSatBackend(const Model &M, Start From,
                             const EngineOptions &Opts) {
  return std::make_unique<SatBackend>(M, From, Opts);
}
