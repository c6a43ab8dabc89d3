//===- Ic3.cpp - Proofs by IC3 on the bit-level system --------------------===//
///
/// \file
/// IC3 (property directed reachability) over BitModel. Frame 0 is the reset
/// cube; frame I >= 1 is the set of clauses stored at levels I and above, so
/// that frames only shrink as I falls. Each clause blocks a cube over the
/// latches that no state of the frame before reaches in one step where the
/// constraint holds. One CaDiCaL instance holds the transition relation
/// once, a primed variable per latch equal to its next-state function, and
/// every clause guarded by its level's activation literal; a query assumes
/// the activation literals of the frame, the constraint and the cube's
/// primed literals, whose failed assumptions give the smaller cube that is
/// still blocked; the cube's negation is a constraint of that solve only,
/// so that queries leave no variables or clauses behind. A second instance
/// lifts a state found into a cube: the latch literals that, with the same
/// inputs, still force the constraint and the successor (or the bad property).
/// A blocked cube is generalised by dropping literals one at a time, each drop
/// kept if the smaller cube is still blocked, shrunk again by the core. Clauses
/// move to the next level while they stay blocked there; a level left empty
/// makes two equal frames, and the clauses above it are an inductive invariant.
/// Frames stop at the bound, their clauses moved up once more for a proof.
/// A query of the first instance that runs out of time ends the search: no
/// further query is made, and the engine gives up.
///
/// Step 0 is left to bounded model checking on the word-level backend
/// first: a counterexample there, or constraints that are false there on
/// every run, need no bit-level system.
///
/// A cube that meets the reset cube is never blocked: it would cut off an
/// initial state. Resets say nothing of free latches, so the reset cube
/// holds more states than the initial ones, which only makes the frames
/// larger. The proof is not trusted as IC3 finds it: the invariant is
/// written as a certificate model (see Ic3Proof) that bounded model
/// checking on the word-level backend decides at step 0, an encoding of
/// its own. A counterexample IC3 finds at depth D is searched again by
/// bounded model checking up to D, which gives a shortest one and the
/// values of every input and state.
///
//===----------------------------------------------------------------------===//

#include "norvex/mc/Ic3.h"
#include "Sat/BitModel.h"
#include "Sat/CallLimit.h"
#include "Sat/CnfEncoder.h"
#include "norvex/mc/Backend.h"
#include "norvex/mc/Engine.h"
#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/SmallVector.h"
#include "llvm/Support/raw_ostream.h"
#include <algorithm>
#include <atomic>
#include <cadical.hpp>
#include <chrono>
#include <memory>
#include <optional>
#include <set>

using namespace llvm;
using namespace norvex::btor2;
using namespace norvex::mc;

namespace {

/// A CaDiCaL instance holding the cones of some graph edges, on the
/// shared encoder: both halves of every node, so that the model gives
/// each encoded node its value, and no multiplexer clauses. It adds the
/// time limit of each solve and what happens once IC3 must stop.
class AigSolver : public CnfEncoder {
public:
  AigSolver(const Aig &G, const EngineOptions &Opts)
      : CnfEncoder(G, makeOptions(this),
                   [](CaDiCaL::Solver &S) { S.set("profile", 0); }),
        Opts(Opts), Timer(Opts) {
    Timer.connect(getSolver(), Opts);
  }
  AigSolver(const AigSolver &) = delete;
  AigSolver &operator=(const AigSolver &) = delete;

  /// 10 for sat, 20 for unsat, 0 when the time limit ran out or the
  /// engine must stop. After a 0, every call answers 0 at once: the engine
  /// is giving up, and need not wait for the limit of each query left.
  int solve(ArrayRef<int> Assumptions) {
    CaDiCaL::Solver &S = getSolver();
    if (GaveUp || Opts.mustStop()) {
      S.reset_constraint();
      GaveUp = true;
      return 0;
    }
    for (int A : Assumptions)
      S.assume(A);
    Timer.start(Opts);
    ++NumSolves;
    int R = S.solve();
    GaveUp = !R;
    return R;
  }
  /// Whether a call has answered 0.
  bool hasGivenUp() const { return GaveUp; }
  unsigned NumSolves = 0;

private:
  EngineOptions Opts;
  CallLimit Timer;
  bool GaveUp = false;

  /// A large cone takes long enough to encode that another engine may
  /// have answered meanwhile: once the engine must stop, encoding ends,
  /// and no solve is made again.
  static Options makeOptions(AigSolver *Self) {
    Options O(/*Polarity=*/false, /*IteClauses=*/false);
    O.ShouldStop = [Self] { return Self->Opts.mustStop(); };
    return O;
  }
};

/// Adds clause \p Lits to \p S.
void addClauseTo(CaDiCaL::Solver &S, ArrayRef<int> Lits) {
  for (int L : Lits)
    S.add(L);
  S.add(0);
}

/// Makes \p Lits a clause of the next solve of \p S only.
void constrainNextSolve(CaDiCaL::Solver &S, ArrayRef<int> Lits) {
  for (int L : Lits)
    S.constrain(L);
  S.constrain(0);
}

unsigned latchOf(unsigned L) { return L >> 1; }
bool isFalseIn(unsigned L) { return L & 1; }

/// A cube to block at a level, and how many steps its states are from a
/// bad state.
struct Obligation {
  unsigned Level;
  unsigned Depth;
  Cube C;
  bool operator<(const Obligation &O) const {
    if (Level != O.Level)
      return Level < O.Level;
    if (Depth != O.Depth)
      return Depth < O.Depth;
    return C < O.C;
  }
};

class Ic3 final : public Engine {
public:
  Ic3(const Model &M, BackendFactory MakeBackend, const EngineOptions &Opts,
      const Ic3Options &Techniques)
      : M(M), MakeBackend(std::move(MakeBackend)), Opts(Opts),
        Techniques(Techniques) {}

  Expected<CheckResult> check(unsigned Bound) override;

private:
  const Model &M;
  BackendFactory MakeBackend;
  EngineOptions Opts;
  Ic3Options Techniques;

  BitModel BM;
  AigLit AnyBad = Aig::False;
  std::unique_ptr<AigSolver> Main, Lift;
  int Constraint = 0, Bad = 0;
  /// Per latch: its current and primed literal in Main, its current
  /// literal in Lift.
  std::vector<int> Current, Primed, LiftCurrent;
  /// Per frame: the activation literal of its level; the clauses (as the
  /// cubes they block) stored at each level.
  std::vector<int> Act;
  std::vector<std::vector<Cube>> Levels;

  void setUp();
  unsigned getTop() const { return Levels.size() - 1; }
  int mainLit(unsigned L) const {
    return isFalseIn(L) ? -Current[latchOf(L)] : Current[latchOf(L)];
  }
  int primedLit(unsigned L) const {
    return isFalseIn(L) ? -Primed[latchOf(L)] : Primed[latchOf(L)];
  }
  /// Whether some state of \p C is in the reset cube.
  bool meetsReset(const Cube &C) const;
  /// The assumptions of frame \p Level.
  void assumeFrame(unsigned Level, SmallVectorImpl<int> &Assumptions) const;
  /// Whether a query of Main ran out of time, or the engine must stop: no
  /// answer may be given from here on. A lift that runs out of time leaves
  /// its state, and every later one, unlifted.
  bool hasGivenUp() const { return Main->hasGivenUp(); }
  /// Whether \p C is blocked relative to frame \p Level: no state of that
  /// frame outside \p C reaches \p C in one step. When it is, shrinks \p C
  /// to the literals the solver needed, keeping it apart from the reset
  /// cube; when not and \p Pred is given, sets it to the lifted
  /// predecessor.
  bool isBlocked(Cube &C, unsigned Level, Cube *Pred = nullptr);
  /// The cube of the state Main found, lifted to the latches that force
  /// \p Target (successor literals that must all hold, or none for the bad
  /// property) together with the constraint.
  Cube liftState(const Cube *Target);
  /// Generalises blocked cube \p C at \p Level.
  void generalise(Cube &C, unsigned Level);
  /// Whether \p C is already excluded from frame \p Level.
  bool isExcluded(const Cube &C, unsigned Level);
  void addClause(const Cube &C, unsigned Level);
  /// Blocks the bad state found at the top level; returns false on a
  /// counterexample.
  bool block(Cube Bad);
  /// Moves clauses up; returns the level left empty, or 0.
  unsigned propagate();
  Expected<CheckResult> counterexample(unsigned Depth);
  Expected<CheckResult> proved(unsigned Level);
};

} // namespace

void Ic3::setUp() {
  AnyBad = BM.G.makeOrAll(BM.Bads);
  Main = std::make_unique<AigSolver>(BM.G, Opts);
  Lift = std::make_unique<AigSolver>(BM.G, Opts);
  Constraint = Main->encode(BM.Constraint);
  Bad = Main->encode(AnyBad);
  for (const BitModel::Latch &L : BM.Latches) {
    Current.push_back(Main->encode(L.Current));
    int P = Main->makeVar(), N = Main->encode(L.Next);
    addClauseTo(Main->getSolver(), {-P, N});
    addClauseTo(Main->getSolver(), {P, -N});
    Primed.push_back(P);
    LiftCurrent.push_back(Lift->encode(L.Current));
  }
  Lift->encode(BM.Constraint);
  Lift->encode(AnyBad);
  for (const BitModel::Latch &L : BM.Latches)
    Lift->encode(L.Next);
  // Level 0 is the reset cube.
  Act.push_back(Main->makeVar());
  for (unsigned I = 0, E = BM.Latches.size(); I != E; ++I) {
    Reset R = BM.Latches[I].Reset;
    if (R != Reset::Free)
      addClauseTo(Main->getSolver(),
                  {-Act[0], R == Reset::One ? Current[I] : -Current[I]});
  }
  Levels.emplace_back();
}

bool Ic3::meetsReset(const Cube &C) const {
  for (unsigned L : C) {
    Reset R = BM.Latches[latchOf(L)].Reset;
    if ((R == Reset::One && isFalseIn(L)) ||
        (R == Reset::Zero && !isFalseIn(L)))
      return false;
  }
  return true;
}

void Ic3::assumeFrame(unsigned Level, SmallVectorImpl<int> &Assumptions) const {
  if (!Level) {
    Assumptions.push_back(Act[0]);
    return;
  }
  for (unsigned I = Level, E = Act.size(); I != E; ++I)
    Assumptions.push_back(Act[I]);
}

Cube Ic3::liftState(const Cube *Target) {
  Cube State;
  for (unsigned I = 0, E = BM.Latches.size(); I != E; ++I)
    State.push_back(2 * I + (Main->getSolver().val(Current[I]) > 0 ? 0 : 1));
  if (!Techniques.Lift)
    return State;
  SmallVector<int, 32> Assumptions;
  for (AigLit In : BM.Inputs) {
    int L = Main->getLit(In), K = Lift->getLit(In);
    if (L && K)
      Assumptions.push_back(Main->getSolver().val(L) > 0 ? K : -K);
  }
  // The constraint fails or the target does, for this call only.
  SmallVector<int, 16> Clause{-Lift->encode(BM.Constraint)};
  if (Target)
    for (unsigned L : *Target) {
      int N = Lift->encode(BM.Latches[latchOf(L)].Next);
      Clause.push_back(isFalseIn(L) ? N : -N);
    }
  else
    Clause.push_back(-Lift->encode(AnyBad));
  constrainNextSolve(Lift->getSolver(), Clause);
  for (unsigned L : State)
    Assumptions.push_back(isFalseIn(L) ? -LiftCurrent[latchOf(L)]
                                       : LiftCurrent[latchOf(L)]);
  int R = Lift->solve(Assumptions);
  Cube Lifted;
  for (unsigned L : State)
    if (R != 20 ||
        Lift->getSolver().failed(isFalseIn(L) ? -LiftCurrent[latchOf(L)]
                                              : LiftCurrent[latchOf(L)]))
      Lifted.push_back(L);
  return Lifted;
}

bool Ic3::isBlocked(Cube &C, unsigned Level, Cube *Pred) {
  SmallVector<int, 32> Assumptions;
  assumeFrame(Level, Assumptions);
  Assumptions.push_back(Constraint);
  // Not in C, for this call only.
  SmallVector<int, 16> Clause;
  for (unsigned L : C)
    Clause.push_back(-mainLit(L));
  constrainNextSolve(Main->getSolver(), Clause);
  for (unsigned L : C)
    Assumptions.push_back(primedLit(L));
  int R = Main->solve(Assumptions);
  if (!R)
    return true;
  if (R == 10) {
    if (Pred)
      *Pred = liftState(&C);
    return false;
  }
  Cube Core;
  for (unsigned L : C)
    if (Main->getSolver().failed(primedLit(L)))
      Core.push_back(L);
  if (meetsReset(Core))
    for (unsigned L : C)
      if (!meetsReset(Cube{L})) {
        Core.push_back(L);
        std::sort(Core.begin(), Core.end());
        break;
      }
  C = std::move(Core);
  return true;
}

void Ic3::generalise(Cube &C, unsigned Level) {
  if (!Techniques.Generalise)
    return;
  for (unsigned I = 0; I < C.size() && C.size() > 1;) {
    Cube Smaller = C;
    Smaller.erase(Smaller.begin() + I);
    if (meetsReset(Smaller)) {
      ++I;
      continue;
    }
    bool Blocked = false;
    for (unsigned Try = 0;; ++Try) {
      Cube Pred;
      if (isBlocked(Smaller, Level - 1, &Pred)) {
        Blocked = true;
        break;
      }
      // A counterexample to generalisation: a state of frame Level-1 that
      // reaches the smaller cube. Block it one level down when it is not
      // reached itself, and try again.
      if (Try >= Techniques.CtgTries || Level < 2 || meetsReset(Pred))
        break;
      Cube Ctg = Pred;
      if (!isBlocked(Ctg, Level - 2))
        break;
      unsigned At = Level - 1;
      while (Techniques.Push && At < getTop() && isBlocked(Ctg, At))
        ++At;
      addClause(Ctg, At);
    }
    if (!Blocked) {
      ++I;
      continue;
    }
    // The core may have dropped literals before position I too.
    unsigned Kept = 0;
    for (unsigned J = 0; J < I && J < C.size(); ++J)
      Kept += std::binary_search(Smaller.begin(), Smaller.end(), C[J]);
    C = std::move(Smaller);
    I = Kept;
  }
}

bool Ic3::isExcluded(const Cube &C, unsigned Level) {
  SmallVector<int, 32> Assumptions;
  assumeFrame(Level, Assumptions);
  for (unsigned L : C)
    Assumptions.push_back(mainLit(L));
  return Main->solve(Assumptions) == 20;
}

void Ic3::addClause(const Cube &C, unsigned Level) {
  // Drop the clauses at levels up to Level that the new one subsumes.
  for (unsigned I = 1; I <= Level; ++I)
    llvm::erase_if(Levels[I], [&](const Cube &D) {
      return std::includes(D.begin(), D.end(), C.begin(), C.end());
    });
  Levels[Level].push_back(C);
  SmallVector<int, 16> Clause{-Act[Level]};
  for (unsigned L : C)
    Clause.push_back(-mainLit(L));
  addClauseTo(Main->getSolver(), Clause);
}

bool Ic3::block(Cube BadCube) {
  std::set<Obligation> Queue;
  Queue.insert({getTop(), 0, std::move(BadCube)});
  while (!Queue.empty()) {
    if (hasGivenUp())
      return true;
    Obligation O = *Queue.begin();
    Queue.erase(Queue.begin());
    // A cube that meets the reset cube and is forced towards a bad state
    // holds an initial state of a counterexample.
    if (!O.Level || meetsReset(O.C))
      return false;
    if (isExcluded(O.C, O.Level))
      continue;
    Cube C = O.C, Pred;
    if (!isBlocked(C, O.Level - 1, &Pred)) {
      if (O.Level == 1)
        return false;
      Queue.insert({O.Level - 1, O.Depth + 1, std::move(Pred)});
      Queue.insert(std::move(O));
      continue;
    }
    generalise(C, O.Level);
    unsigned At = O.Level;
    while (Techniques.Push && At < getTop() && isBlocked(C, At))
      ++At;
    addClause(C, At);
  }
  return true;
}

unsigned Ic3::propagate() {
  for (unsigned I = 1; I < getTop(); ++I) {
    std::vector<Cube> Clauses = Levels[I];
    for (const Cube &C : Clauses) {
      if (!llvm::is_contained(Levels[I], C))
        continue;
      SmallVector<int, 32> Assumptions;
      assumeFrame(I, Assumptions);
      Assumptions.push_back(Constraint);
      for (unsigned L : C)
        Assumptions.push_back(primedLit(L));
      if (Main->solve(Assumptions) != 20)
        continue;
      llvm::erase_if(Levels[I], [&](const Cube &D) { return D == C; });
      addClause(C, I + 1);
    }
    if (Levels[I].empty())
      return I;
  }
  return 0;
}

Expected<CheckResult> Ic3::counterexample(unsigned Depth) {
  Expected<CheckResult> Result = createBmc(M, MakeBackend, Opts)->check(Depth);
  if (!Result || Result->Answer == CheckResult::Found ||
      Result->Answer == CheckResult::Unknown)
    return Result;
  return createStringError(std::errc::state_not_recoverable,
                           "IC3 found a counterexample of depth %u that "
                           "bounded model checking does not",
                           Depth);
}

Expected<CheckResult> Ic3::proved(unsigned Level) {
  std::vector<Cube> Invariant;
  for (unsigned I = Level + 1, E = Levels.size(); I != E; ++I)
    Invariant.insert(Invariant.end(), Levels[I].begin(), Levels[I].end());
  std::string Certificate = writeCertificate(M, BM, Invariant);
  EngineOptions CheckOpts = Opts;
  Expected<std::string> Failure =
      checkCertificate(Certificate, [CheckOpts](const Model &C) {
        return BackendFactory([&C, CheckOpts](Start From) {
          return createSatBackend(C, From, CheckOpts);
        });
      });
  if (!Failure)
    return Failure.takeError();
  if (!Failure->empty())
    return createStringError(std::errc::state_not_recoverable,
                             "the invariant IC3 found fails its check: %s",
                             Failure->c_str());
  CheckResult Result;
  Result.Answer = CheckResult::Proved;
  Result.Depth = Level;
  Result.ProvedBy = std::make_shared<Ic3Proof>(unsigned(Invariant.size()),
                                               Level, std::move(Certificate));
  return Result;
}

Expected<CheckResult> Ic3::check(unsigned Bound) {
  // Step 0 by bounded model checking first: a counterexample there, or
  // constraints that fold to false, needs no bit-level system.
  Expected<CheckResult> First =
      createBmc(M, MakeBackend, Opts.reportingAs("IC3"))->check(0);
  if (!First || First->Answer != CheckResult::NoneUpToBound)
    return First;
  if (First->NoRunAt) {
    First->Answer = CheckResult::Proved;
    First->ProvedBy = createNoRunProof(M, *First->NoRunAt, Algorithm::Ic3);
    return First;
  }
  Expected<BitModel> Built = buildBitModel(M);
  if (!Built) {
    CheckResult Result;
    Result.Reason = toString(Built.takeError());
    return Result;
  }
  BM = std::move(*Built);
  if (Opts.mustStop())
    return stoppedAt(Opts, 0);
  setUp();
  auto GaveUp = [this](unsigned Frame) {
    if (Opts.mustStop())
      return stoppedAt(Opts, Frame);
    CheckResult Result;
    Result.Reason =
        "the solver gave up at frame " + std::to_string(Frame) + ": time limit";
    return Result;
  };
  // Depth 0.
  SmallVector<int, 4> Assumptions{Act[0], Constraint, Bad};
  int R = Main->solve(Assumptions);
  if (hasGivenUp())
    return GaveUp(0);
  if (R == 10)
    return counterexample(0);
  auto NoneUpToBound = [Bound] {
    CheckResult Result;
    Result.Answer = CheckResult::NoneUpToBound;
    Result.Depth = Bound;
    return Result;
  };
  for (unsigned K = 1;; ++K) {
    auto Start = EngineOptions::Clock::now();
    unsigned Solves = Main->NumSolves + Lift->NumSolves;
    // Frame K, at first every state.
    Act.push_back(Main->makeVar());
    Levels.emplace_back();
    unsigned Level = K > 1 ? propagate() : 0;
    // Frames stop at the bound: frame K - 1 holds no bad state, so no run
    // of K - 1 steps or fewer reaches one, and no counterexample is deeper
    // than the bound. The clauses up to the bound still move up once, for
    // a proof at a frame within it.
    if (hasGivenUp())
      return K > Bound ? NoneUpToBound() : GaveUp(K);
    if (Level)
      return proved(Level);
    if (K > Bound)
      return NoneUpToBound();
    for (;;) {
      Assumptions.clear();
      assumeFrame(K, Assumptions);
      Assumptions.push_back(Constraint);
      Assumptions.push_back(Bad);
      R = Main->solve(Assumptions);
      if (hasGivenUp())
        return GaveUp(K);
      if (R == 20)
        break;
      bool Blocked = block(liftState(nullptr));
      if (hasGivenUp())
        return GaveUp(K);
      if (!Blocked)
        return counterexample(K);
    }
    if (Opts.OnStep)
      Opts.OnStep({"IC3", K, Main->NumSolves + Lift->NumSolves - Solves,
                   std::chrono::duration<double, std::milli>(
                       EngineOptions::Clock::now() - Start)
                       .count()});
  }
}

void Ic3Proof::print(raw_ostream &OS) const {
  OS << "IC3, invariant of " << NumClauses << " clauses, frame " << Frame;
}

Expected<std::string> Ic3Proof::confirm(const BackendsFor &MakeBackends) const {
  return checkCertificate(Certificate, MakeBackends);
}

std::unique_ptr<Engine> norvex::mc::createIc3(const Model &M,
                                              BackendFactory MakeBackend,
                                              const EngineOptions &Opts,
                                              const Ic3Options &Techniques) {
  return std::make_unique<Ic3>(M, std::move(MakeBackend), Opts, Techniques);
}
