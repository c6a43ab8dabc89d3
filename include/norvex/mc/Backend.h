//===- Backend.h - The solver under an unrolling -----------------*- C++
//-*-===//
///
/// \file
/// The interface between the algorithms (bounded model checking,
/// k-induction) and the solvers. A backend holds one unrolling of a model's
/// transition system in one incremental solver: frames are added one at a
/// time, each linked to the one before by the next-state values. The first
/// frame starts from the initial states or from free states. The algorithms
/// ask for Booleans (a constraint, a bad property, two frames' states
/// differing), assume them, solve, and read values of a satisfying run; they
/// never see the solver.
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_MC_BACKEND_H
#define NORVEX_MC_BACKEND_H

#include "norvex/btor2/ArrayValue.h"
#include "norvex/btor2/Model.h"
#include "norvex/mc/Engine.h"
#include "llvm/ADT/APInt.h"
#include "llvm/ADT/ArrayRef.h"
#include "llvm/Support/Error.h"
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace norvex {
namespace mc {

/// A Boolean of a backend: a positive number names it, its negation is the
/// negative number. 0 is never a literal.
using Lit = int;

/// Where the first frame of an unrolling starts.
enum class Start {
  /// States with an init value take it; the others are free.
  Init,
  /// Every state is free.
  Free,
};

/// The outcome of Backend::solve.
enum class SolveResult { Sat, Unsat, Unknown };

/// One unrolling of one model in one incremental solver. The model outlives
/// the backend. Methods report solver failures (not a solver that gives up)
/// as llvm::Error; after one, the backend is not used again.
class Backend {
public:
  virtual ~Backend();

  /// Returns the backend's name for messages, e.g. "sat" or "z3".
  virtual llvm::StringRef getName() const = 0;

  /// Adds frame getNumFrames(): inputs are free at every frame; states are
  /// free at a frame when they have no next value (and at the first frame
  /// as the start says), else the next value of the frame before.
  virtual llvm::Error addFrame() = 0;
  virtual unsigned getNumFrames() const = 0;

  /// The literal that is always true.
  virtual Lit getTrue() = 0;
  /// "Every constraint holds at \p Frame", an existing frame: the negation
  /// of getTrue() when the backend finds them false on every run.
  virtual llvm::Expected<Lit> getConstraints(unsigned Frame) = 0;
  /// "Bad property \p Index holds at \p Frame".
  virtual llvm::Expected<Lit> getBad(unsigned Frame, unsigned Index) = 0;
  /// "Some bad property holds at \p Frame".
  virtual llvm::Expected<Lit> getAnyBad(unsigned Frame) = 0;
  /// A literal that some model of the clauses makes true exactly when one
  /// makes getAnyBad(\p Frame) true; after a solve that finds one, getBad
  /// and the values read are those of a run on which a bad property holds
  /// at \p Frame. It may leave to fresh variables words that take every
  /// value, so it is only to be assumed, and only until the next frame or
  /// clause is added.
  virtual llvm::Expected<Lit> getAnyBadToSolve(unsigned Frame);
  /// "The states of frames \p A and \p B that have a next value and are in
  /// the cone of influence differ in some bit". States without a next value
  /// are free at every step, like inputs.
  virtual llvm::Expected<Lit> getStatesDiffer(unsigned A, unsigned B) = 0;

  /// Adds the clause \p Lits (their disjunction) for good.
  virtual llvm::Error addClause(llvm::ArrayRef<Lit> Lits) = 0;
  /// Solves with \p Assumptions true for this call only.
  virtual llvm::Expected<SolveResult>
  solve(llvm::ArrayRef<Lit> Assumptions) = 0;
  /// Why the last solve gave Unknown.
  virtual std::string getReasonUnknown() const = 0;

  /// After a Sat solve: whether \p L is true in the run found.
  virtual llvm::Expected<bool> getValue(Lit L) = 0;
  /// After a Sat solve: the value of input or state \p Node, in the cone of
  /// influence, at \p Frame.
  virtual llvm::Expected<llvm::APInt> getValue(unsigned Frame,
                                               unsigned Node) = 0;
  /// After a Sat solve: the value of array input or state \p Node at
  /// \p Frame. A backend that takes no arrays keeps this default, which
  /// returns an error.
  virtual llvm::Expected<btor2::ArrayValue> getArrayValue(unsigned Frame,
                                                          unsigned Node);
};

/// How the bit-level backend makes the words of a frame, before any bit.
struct SatWordOptions {
  /// Compute words with constant operands with the evaluator and apply
  /// word-level identities.
  bool Fold = true;
  /// Share equal words.
  bool Hash = true;
  /// Move a choice between a sum and its operand into the sum, in
  /// unrollings from the initial states.
  bool MoveIntoSums = true;
  /// Replace an input that the constraints fix by its value.
  bool Define = true;
  /// Give the words that take every value fresh bits in the search for a
  /// bad property.
  bool FreeWords = true;
  /// Keep lower as well as upper bounds on the words' unsigned values and
  /// decide the comparisons that they settle.
  bool Bounds = true;
  /// Make each bit that a word's known bits fix the constant in its
  /// circuit.
  bool KnownBitsInCircuits = true;
  /// Take slices through bitwise operators and cut bitwise operators and
  /// choices on a concatenation into its parts. Off by default: where the
  /// words are shared already, it only adds words.
  bool SplitConcats = false;
};

/// How the bit-level backend shares and simplifies its and-inverter graph.
struct SatGraphOptions {
  /// Share equal AND nodes.
  bool Hash = true;
  /// Rewrite over two levels of ANDs.
  bool Rewrite = true;
};

/// The circuits the bit-level backend makes of the words' operators.
struct SatCircuitOptions {
  /// Multiply by column compression rather than by rows.
  bool ColumnMultiplier = false;
  /// Take the operand with more constant bits as the multiplier.
  bool ConstantMultiplier = true;
  /// Make the quotient and remainder of a division by a word that is not
  /// constant fresh bits, with q * b + r = a and r < b.
  bool FreshDivision = false;
  /// Products and magnitude comparisons are encoded node by node, each
  /// with both halves of its definition, and the full adders of products
  /// share the AND of their operands between the sum and the carry. Neither
  /// encoding of products is the faster on every search.
  bool PlainArithmetic = false;
  /// Circuits make only the bits their results read: the overflow
  /// predicates of sums and differences a carry chain, division a
  /// subtractor as wide as the partial remainder, smod one adder, and a
  /// fresh division a product of the operands' width.
  bool LeanCircuits = true;
};

/// How the bit-level backend gives its graph to CaDiCaL as clauses.
struct SatClauseOptions {
  /// Encode each AND only in the directions its uses need.
  bool Polarity = true;
  /// Encode a multiplexer or an exclusive or of AND nodes as one variable.
  bool IteClauses = true;
};

/// How the bit-level backend sets up CaDiCaL.
struct SatSolverOptions {
  /// Let CaDiCaL eliminate variables in unrollings from the initial states.
  bool Eliminate = true;
  /// CaDiCaL options, each as NAME=VALUE, set in this order before the
  /// first clause.
  std::vector<std::string> Options;
};

/// How the bit-level backend eliminates arrays: which lemmas wait for a
/// model that breaks them, and which arrays are small enough to be read
/// or compared through every cell.
struct SatArrayOptions {
  /// Make reads of an array at equal indices equal once a model breaks it,
  /// rather than as the reads are made.
  bool LazyReads = true;
  /// Make a read of a write or an ite through the terms below it once a
  /// model breaks it, rather than as the read is made, in unrollings from
  /// the initial states.
  bool LazyWrites = true;
  /// Widest index of an equality of arrays that may compare every cell
  /// rather than the cells a model finds apart.
  unsigned MaxExpandedIndexWidth = 8;
  /// Largest number of cells times element bits of an equality of arrays
  /// that compares every cell.
  uint64_t MaxExpandedBits = 256;
  /// Widest index of an array read through the bits of every cell rather
  /// than through the writes that reach the read.
  unsigned MaxCellsIndexWidth = 5;
  /// Largest number of cells times element bits of an array read through
  /// the bits of every cell.
  uint64_t MaxCellsBits = 4096;
  /// Widest index of an equality of arrays compared on demand that is made
  /// to hold at a cell where a model finds the arrays apart, named or not,
  /// rather than through the element of the cells that no read or write
  /// names.
  unsigned MaxCellIndexWidth = 8;
  /// Make a read at a constant index through the writes at other constant
  /// indices at word level, to a constant array's element or a write's at
  /// that index, and make reads of one term at one index word one word.
  bool WordReads = true;
};

/// The choices of the bit-level backend: its words, its graph, its circuits,
/// its clauses, its solver, its arrays and its size. Each part defaults to
/// what the backend is measured with; turning one off is for measuring what
/// it buys.
struct SatOptions {
  SatWordOptions Words;
  SatGraphOptions Graph;
  SatCircuitOptions Circuits;
  SatClauseOptions Clauses;
  SatSolverOptions Solver;
  SatArrayOptions Arrays;
  /// Print the sizes of the words, the graph and the clauses before each
  /// solve, on standard error.
  bool PrintStats = false;
  /// When not 0, a solve on a graph of more nodes than this answers
  /// Unknown, and so does every later one: the backend is for small
  /// circuits only.
  unsigned MaxNodes = 0;
};

/// Creates the bit-level backend: word-level folding, an and-inverter
/// graph, CaDiCaL.
llvm::Expected<std::unique_ptr<Backend>>
createSatBackend(const btor2::Model &M, Start From, const EngineOptions &Opts,
                 SatOptions Settings = {});

/// The choices of the backend on Z3.
struct Z3Options {
  /// What a solve does with a model of Z3's that breaks the query.
  enum class BrokenModels {
    /// States its equalities of arrays again cell by cell and solves again.
    Restate,
    /// Answers Unknown.
    GiveUp,
    /// Answers Sat, as Z3 did.
    Believe,
  };
  /// Anything but Restate is for testing what follows such a model.
  BrokenModels OnBrokenModel = BrokenModels::Restate;
};

/// Creates the backend on Z3's SMT core, as \p Settings chooses.
llvm::Expected<std::unique_ptr<Backend>>
createZ3Backend(const btor2::Model &M, Start From, const EngineOptions &Opts,
                const Z3Options &Settings = {});

/// Reads the values of every input and state at frames 0 to \p Last after a
/// Sat solve. Those outside the cone of influence, which the backend never
/// encoded, follow from the rest: inputs and free states are 0, the other
/// states take their init and next values.
llvm::Expected<Run> readRun(const btor2::Model &M, Backend &B, unsigned Last);

} // namespace mc
} // namespace norvex

#endif // NORVEX_MC_BACKEND_H
