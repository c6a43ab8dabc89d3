//===- Ic3Engine.h - The state of IC3 ---------------------------*- C++ -*-===//
///
/// \file
/// The IC3 engine and what its parts share: the bit-level system, the two
/// solvers and the frames. Frame 0 is the reset cube; frame I >= 1 is the
/// set of clauses stored at levels I and above, so that frames only shrink
/// as I falls. Each clause blocks a cube over the latches. The parts are a
/// file each: the loop over frames and the answers (Ic3.cpp), the frames
/// and the queries on them (Frames.cpp), blocking a bad state (Block.cpp),
/// generalising a blocked cube (Generalise.cpp) and lifting a state into a
/// cube (Lift.cpp); the solvers are in Solver.h, the certificate of a proof
/// in Certificate.h.
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_MC_IC3_IC3ENGINE_H
#define NORVEX_MC_IC3_IC3ENGINE_H

#include "Sat/BitModel.h"
#include "Solver.h"
#include "norvex/mc/Engine.h"
#include "norvex/mc/Ic3.h"
#include "llvm/ADT/SmallVector.h"
#include <memory>
#include <vector>

namespace norvex {
namespace mc {

class Ic3Engine final : public Engine {
public:
  Ic3Engine(const btor2::Model &M, BackendFactory MakeBackend,
            const EngineOptions &Opts, const Ic3Options &Techniques)
      : M(M), MakeBackend(std::move(MakeBackend)), Opts(Opts),
        Techniques(Techniques) {}

  llvm::Expected<CheckResult> check(unsigned Bound) override;

private:
  const btor2::Model &M;
  BackendFactory MakeBackend;
  EngineOptions Opts;
  Ic3Options Techniques;

  BitModel BM;
  AigLit AnyBad = Aig::False;
  /// Main holds the transition relation once, a primed variable per latch
  /// equal to its next-state function, and every clause guarded by its
  /// level's activation literal; Lift holds the relation alone.
  std::unique_ptr<AigSolver> Main, Lift;
  int Constraint = 0, Bad = 0;
  /// Per latch: its current and primed literal in Main, its current
  /// literal in Lift.
  std::vector<int> Current, Primed, LiftCurrent;
  /// Per frame: the activation literal of its level; the clauses (as the
  /// cubes they block) stored at each level.
  std::vector<int> Act;
  std::vector<std::vector<Cube>> Levels;
  /// The frames stop here; no obligation may lead to a longer run.
  unsigned FrameBound = 0;
  /// Per latch: how many recent clauses hold it, older ones counting less.
  std::vector<double> Activity;
  double ActivityStep = 1;

  static unsigned latchOf(unsigned L) { return L >> 1; }
  static bool isFalseIn(unsigned L) { return L & 1; }

  // The loop (Ic3.cpp).
  void setUp();
  /// Whether a query of Main ran out of time, or the engine must stop: no
  /// answer may be given from here on. A lift that runs out of time leaves
  /// its state, and every later one, unlifted.
  bool hasGivenUp() const { return Main->hasGivenUp(); }
  llvm::Expected<CheckResult> counterexample(unsigned Depth);
  llvm::Expected<CheckResult> proved(unsigned Level);

  // The frames (Frames.cpp).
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
  void assumeFrame(unsigned Level,
                   llvm::SmallVectorImpl<int> &Assumptions) const;
  /// Whether \p C is blocked relative to frame \p Level: no state of that
  /// frame outside \p C reaches \p C in one step. When it is, shrinks \p C
  /// to the literals the solver needed, keeping it apart from the reset
  /// cube; when not and \p Pred is given, sets it to the lifted
  /// predecessor.
  bool isBlocked(Cube &C, unsigned Level, Cube *Pred = nullptr);
  /// Whether \p C is already excluded from frame \p Level.
  bool isExcluded(const Cube &C, unsigned Level);
  /// Stores the clause that blocks \p C at \p Level, dropping the clauses
  /// up to that level that it subsumes.
  void addClause(const Cube &C, unsigned Level);
  /// Moves clauses up; returns the level left empty, or 0.
  unsigned propagate();

  /// Blocks the bad state found at the top level; returns false on a
  /// counterexample, with \p Depth set to a depth it is within (Block.cpp).
  bool block(Cube Bad, unsigned &Depth);
  /// Generalises blocked cube \p C at \p Level, blocking counterexamples
  /// to generalisation when \p Ctgs is set (Generalise.cpp).
  void generalise(Cube &C, unsigned Level, bool Ctgs = true);
  /// Whether \p C is blocked relative to frame \p Level - 1 (shrunk as
  /// isBlocked shrinks it), after blocking up to Ic3Options::CtgTries of the
  /// states that reach it when \p Ctgs is set.
  bool isBlockedAfterCtgs(Cube &C, unsigned Level, bool Ctgs);
  /// Blocks counterexample to generalisation \p Ctg at \p Level when it is
  /// blocked relative to the frame below; returns whether it was.
  bool blockCtg(Cube Ctg, unsigned Level);
  /// Counts the latches of a new clause \p C in their activity.
  void bumpActivity(const Cube &C);
  /// The cube of the state Main found, lifted to the latches that force
  /// \p Target (successor literals that must all hold, or none for the bad
  /// property) together with the constraint (Lift.cpp).
  Cube liftState(const Cube *Target);
};

} // namespace mc
} // namespace norvex

#endif // NORVEX_MC_IC3_IC3ENGINE_H
