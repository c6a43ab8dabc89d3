//===- LibraryOptions.cpp - The hidden switches of the library ------------===//
///
/// \file
/// One hidden switch per field of the library's option structs, with the
/// field's default; Z3's only in btor2-bmc-z3, which links it. They are in
/// no category of the tool's, so --help and --help-hidden list none of
/// them.
///
//===----------------------------------------------------------------------===//

#include "LibraryOptions.h"
#include "llvm/Support/CommandLine.h"

using namespace llvm;
using namespace norvex::mc;

namespace {

const SatOptions SatDefaults;

// The words of the bit-level backend.
cl::opt<bool> SatFold("sat-fold", cl::Hidden, cl::init(SatDefaults.Words.Fold),
                      cl::desc("Compute words with constant operands with the "
                               "evaluator and apply word-level identities "
                               "(default on)"));
cl::opt<bool> SatWordHash("sat-word-hash", cl::Hidden,
                          cl::init(SatDefaults.Words.Hash),
                          cl::desc("Share equal words (default on)"));
cl::opt<bool> SatSums("sat-sums", cl::Hidden,
                      cl::init(SatDefaults.Words.MoveIntoSums),
                      cl::desc("Move a choice between a sum and its operand "
                               "into the sum (default on)"));
cl::opt<bool> SatDefine("sat-define", cl::Hidden,
                        cl::init(SatDefaults.Words.Define),
                        cl::desc("Replace an input that the constraints fix "
                                 "by its value (default on)"));
cl::opt<bool> SatFreeWords("sat-free-words", cl::Hidden,
                           cl::init(SatDefaults.Words.FreeWords),
                           cl::desc("Give the words that take every value "
                                    "fresh bits in the search for a bad "
                                    "property (default on)"));

cl::opt<bool> SatWordBounds("sat-word-bounds", cl::Hidden,
                            cl::init(SatDefaults.Words.Bounds),
                            cl::desc("Keep lower as well as upper bounds on "
                                     "the words' values and decide the "
                                     "comparisons they settle (default on)"));

cl::opt<bool> SatKnownBits("sat-known-bits", cl::Hidden,
                           cl::init(SatDefaults.Words.KnownBitsInCircuits),
                           cl::desc("Make each bit that a word's known bits "
                                    "fix the constant in its circuit "
                                    "(default on)"));

cl::opt<bool> SatSplitConcats(
    "sat-split-concats", cl::Hidden, cl::init(SatDefaults.Words.SplitConcats),
    cl::desc("Take slices through bitwise operators and cut bitwise "
             "operators and choices on a concatenation into its parts "
             "(default off)"));

SatWordOptions getSatWordOptions() {
  SatWordOptions O;
  O.Fold = SatFold;
  O.Hash = SatWordHash;
  O.MoveIntoSums = SatSums;
  O.Define = SatDefine;
  O.FreeWords = SatFreeWords;
  O.Bounds = SatWordBounds;
  O.KnownBitsInCircuits = SatKnownBits;
  O.SplitConcats = SatSplitConcats;
  return O;
}

// The graph of the bit-level backend.
cl::opt<bool> SatHash("sat-hash", cl::Hidden, cl::init(SatDefaults.Graph.Hash),
                      cl::desc("Share equal AND nodes (default on)"));
cl::opt<bool> SatRewrite("sat-rewrite", cl::Hidden,
                         cl::init(SatDefaults.Graph.Rewrite),
                         cl::desc("Rewrite over two levels of ANDs "
                                  "(default on)"));

SatGraphOptions getSatGraphOptions() {
  SatGraphOptions O;
  O.Hash = SatHash;
  O.Rewrite = SatRewrite;
  return O;
}

// The circuits of the bit-level backend.
cl::opt<bool> SatMulColumns("sat-mul-columns", cl::Hidden,
                            cl::init(SatDefaults.Circuits.ColumnMultiplier),
                            cl::desc("Multiply by column compression rather "
                                     "than by rows"));
cl::opt<bool> SatMulConstant("sat-mul-constant", cl::Hidden,
                             cl::init(SatDefaults.Circuits.ConstantMultiplier),
                             cl::desc("Take the operand with more constant "
                                      "bits as the multiplier (default on)"));
cl::opt<bool>
    SatPlainArithmetic("sat-plain-arithmetic", cl::Hidden,
                       cl::init(SatDefaults.Circuits.PlainArithmetic),
                       cl::desc("Encode products and magnitude comparisons "
                                "node by node, their full adders sharing the "
                                "carry's AND"));
cl::opt<bool> SatFreshDivision(
    "sat-fresh-division", cl::Hidden,
    cl::init(SatDefaults.Circuits.FreshDivision),
    cl::desc("Make the quotient and remainder of a division by a word that "
             "is not constant fresh bits, with q * b + r = a and r < b"));

cl::opt<bool>
    SatLeanCircuits("sat-lean-circuits", cl::Hidden,
                    cl::init(SatDefaults.Circuits.LeanCircuits),
                    cl::desc("Make only the bits that overflow predicates and "
                             "divisions read (default on)"));

SatCircuitOptions getSatCircuitOptions() {
  SatCircuitOptions O;
  O.ColumnMultiplier = SatMulColumns;
  O.ConstantMultiplier = SatMulConstant;
  O.FreshDivision = SatFreshDivision;
  O.PlainArithmetic = SatPlainArithmetic;
  O.LeanCircuits = SatLeanCircuits;
  return O;
}

// The clauses of the bit-level backend.
cl::opt<bool> SatPolarity("sat-polarity", cl::Hidden,
                          cl::init(SatDefaults.Clauses.Polarity),
                          cl::desc("Encode each AND only in the directions "
                                   "its uses need (default on)"));
cl::opt<bool> SatIte("sat-ite", cl::Hidden,
                     cl::init(SatDefaults.Clauses.IteClauses),
                     cl::desc("Encode a multiplexer or an exclusive or of AND "
                              "nodes as one variable (default on)"));

SatClauseOptions getSatClauseOptions() {
  SatClauseOptions O;
  O.Polarity = SatPolarity;
  O.IteClauses = SatIte;
  return O;
}

// CaDiCaL under the bit-level backend.
cl::opt<bool> SatElim("sat-elim", cl::Hidden,
                      cl::init(SatDefaults.Solver.Eliminate),
                      cl::desc("Let CaDiCaL eliminate variables in "
                               "unrollings from the initial states "
                               "(default on)"));
cl::list<std::string>
    SatSolverOption("sat-solver-option", cl::Hidden,
                    cl::desc("Set a CaDiCaL option, as NAME=VALUE"));

SatSolverOptions getSatSolverOptions() {
  SatSolverOptions O;
  O.Eliminate = SatElim;
  O.Options.assign(SatSolverOption.begin(), SatSolverOption.end());
  return O;
}

// The arrays of the bit-level backend.
cl::opt<bool> SatArrayLazy("sat-array-lazy", cl::Hidden,
                           cl::init(SatDefaults.Arrays.LazyReads),
                           cl::desc("Make reads of an array at equal indices "
                                    "equal once a model breaks it, rather than "
                                    "as the reads are made (default on)"));
cl::opt<bool> SatArrayLazyWrites(
    "sat-array-lazy-writes", cl::Hidden,
    cl::init(SatDefaults.Arrays.LazyWrites),
    cl::desc("Make a read of a write or an ite through the terms below it "
             "once a model breaks it, rather than as the read is made "
             "(default on)"));
cl::opt<unsigned> SatArrayExpandWidth(
    "sat-array-expand-width", cl::Hidden,
    cl::init(SatDefaults.Arrays.MaxExpandedIndexWidth),
    cl::desc("Widest index of an equality of arrays that may compare every "
             "cell rather than the cells a model finds apart (default 8)"));
cl::opt<uint64_t> SatArrayExpandBits(
    "sat-array-expand-bits", cl::Hidden,
    cl::init(SatDefaults.Arrays.MaxExpandedBits),
    cl::desc("Largest number of cells times element bits of an equality of "
             "arrays that compares every cell (default 256)"));
cl::opt<unsigned> SatArrayCellsWidth(
    "sat-array-cells-width", cl::Hidden,
    cl::init(SatDefaults.Arrays.MaxCellsIndexWidth),
    cl::desc("Widest index of an array read through the bits of every cell "
             "rather than through the writes that reach the read "
             "(default 5)"));
cl::opt<uint64_t> SatArrayCellsBits(
    "sat-array-cells-bits", cl::Hidden,
    cl::init(SatDefaults.Arrays.MaxCellsBits),
    cl::desc("Largest number of cells times element bits of an array read "
             "through the bits of every cell (default 4096)"));
cl::opt<unsigned> SatArrayCellWidth(
    "sat-array-cell-width", cl::Hidden,
    cl::init(SatDefaults.Arrays.MaxCellIndexWidth),
    cl::desc("Widest index of an equality of arrays compared on demand "
             "that is made to hold at a cell where a model finds the arrays "
             "apart, named or not, rather than through the element of the "
             "cells that no read or write names (default 8)"));

cl::opt<bool> SatArrayWordReads(
    "sat-array-word-reads", cl::Hidden, cl::init(SatDefaults.Arrays.WordReads),
    cl::desc("Read at a constant index through writes at other constant "
             "indices at word level, and make reads of one array at one "
             "index one word (default on)"));

SatArrayOptions getSatArrayOptions() {
  SatArrayOptions O;
  O.LazyReads = SatArrayLazy;
  O.LazyWrites = SatArrayLazyWrites;
  O.MaxExpandedIndexWidth = SatArrayExpandWidth;
  O.MaxExpandedBits = SatArrayExpandBits;
  O.MaxCellsIndexWidth = SatArrayCellsWidth;
  O.MaxCellsBits = SatArrayCellsBits;
  O.MaxCellIndexWidth = SatArrayCellWidth;
  O.WordReads = SatArrayWordReads;
  return O;
}

// What the bit-level backend prints.
cl::opt<bool> SatStats("sat-stats", cl::Hidden,
                       cl::init(SatDefaults.PrintStats),
                       cl::desc("Print the sizes of the words, the graph "
                                "and the clauses before each solve"));

// k-induction.
cl::opt<SimplePaths> KindSimplePaths(
    "kind-simple-paths", cl::Hidden,
    cl::desc("How the inductive step keeps its frames apart (default lazy)"),
    cl::values(clEnumValN(SimplePaths::Eager, "eager",
                          "every two frames, as frames are added"),
               clEnumValN(SimplePaths::Lazy, "lazy",
                          "only frames found equal in a run")),
    cl::init(KInductionOptions().Paths));
cl::opt<unsigned> KindPathCheckSpread(
    "kind-path-check-spread", cl::Hidden,
    cl::init(KInductionOptions().PathCheckSpread),
    cl::desc("After a depth D whose runs of the inductive step had no two "
             "equal frames, take the runs of the next D/N depths unread; 0 "
             "reads every depth's (default 8)"));

// The portfolio.
cl::opt<unsigned> PortfolioHeadStart(
    "portfolio-head-start", cl::Hidden,
    cl::init(PortfolioOptions().HeadStart.count()),
    cl::desc("How many milliseconds the portfolio's first engine runs alone "
             "(default 50)"));

cl::opt<bool> PortfolioStartTogether(
    "portfolio-start-together", cl::Hidden, cl::init(false),
    cl::desc("Start every engine of the portfolio at once where the machine "
             "has an idle core for each (default off)"));
cl::opt<bool> PortfolioShareBaseCase(
    "portfolio-share-base-case", cl::Hidden,
    cl::init(PortfolioOptions().ShareBaseCase),
    cl::desc("k-induction takes its base case from the bounded model "
             "checking beside it (default on)"));

const Ic3Options Ic3Defaults;

// IC3's techniques.
cl::opt<bool> Ic3Lift("ic3-lift", cl::Hidden, cl::init(Ic3Defaults.Lift),
                      cl::desc("Lift the states IC3 finds into cubes "
                               "(default on)"));
cl::opt<bool> Ic3Generalise("ic3-generalise", cl::Hidden,
                            cl::init(Ic3Defaults.Generalise),
                            cl::desc("Drop literals of a blocked cube "
                                     "(default on)"));
cl::opt<bool> Ic3Push("ic3-push", cl::Hidden, cl::init(Ic3Defaults.Push),
                      cl::desc("Add each clause at the highest level it is "
                               "blocked at (default on)"));
cl::opt<unsigned> Ic3Ctg("ic3-ctg", cl::Hidden, cl::init(Ic3Defaults.CtgTries),
                         cl::desc("Counterexamples to generalisation tried "
                                  "per dropped literal, 0 for none "
                                  "(default 0)"));
cl::opt<bool> Ic3Activity("ic3-activity", cl::Hidden,
                          cl::init(Ic3Defaults.Activity),
                          cl::desc("Drop the literals of the latches in the "
                                   "fewest recent clauses first (default on)"));
cl::opt<bool> Ic3Requeue("ic3-requeue", cl::Hidden,
                         cl::init(Ic3Defaults.Requeue),
                         cl::desc("Block a blocked obligation again one level "
                                  "up (default on)"));

Ic3Options getIc3Options() {
  Ic3Options O;
  O.Lift = Ic3Lift;
  O.Generalise = Ic3Generalise;
  O.Push = Ic3Push;
  O.CtgTries = Ic3Ctg;
  O.Activity = Ic3Activity;
  O.Requeue = Ic3Requeue;
  return O;
}

// Proofs over abstracted memories.
const MemoryOptions MemoryDefaults;

cl::opt<AbstractMemories> Ic3Memories(
    "ic3-abstract-memories", cl::Hidden,
    cl::desc("Which models IC3 proves over abstracted memories (default "
             "always)"),
    cl::values(clEnumValN(AbstractMemories::Never, "never",
                          "none: small arrays are split into words"),
               clEnumValN(AbstractMemories::Large, "large",
                          "those whose arrays are too large to split"),
               clEnumValN(AbstractMemories::Always, "always",
                          "every model with arrays")),
    cl::init(MemoryDefaults.Ic3));
cl::opt<AbstractMemories> KindMemories(
    "kind-abstract-memories", cl::Hidden,
    cl::desc("Which models k-induction proves over abstracted memories "
             "(default large)"),
    cl::values(clEnumValN(AbstractMemories::Never, "never", "none"),
               clEnumValN(AbstractMemories::Large, "large",
                          "those whose arrays are too large to split"),
               clEnumValN(AbstractMemories::Always, "always",
                          "every model with arrays")),
    cl::init(MemoryDefaults.KInduction));

#if NORVEX_BMC_LINKS_Z3
// Z3, in the tool that links it.
cl::opt<Z3Options::BrokenModels> Z3BrokenModels(
    "z3-broken-models", cl::Hidden,
    cl::desc("What a solve on Z3 does with a model that breaks the query "
             "(for testing)"),
    cl::values(clEnumValN(Z3Options::BrokenModels::Restate, "restate",
                          "state its equalities of arrays again cell by cell "
                          "and solve again (default)"),
               clEnumValN(Z3Options::BrokenModels::GiveUp, "give-up",
                          "answer Unknown"),
               clEnumValN(Z3Options::BrokenModels::Believe, "believe",
                          "answer Sat, as Z3 did")),
    cl::init(Z3Options().OnBrokenModel));
#endif

} // namespace

void norvex::bmc::setLibraryOptions(CheckConfig &C) {
  C.Sat.Words = getSatWordOptions();
  C.Sat.Graph = getSatGraphOptions();
  C.Sat.Circuits = getSatCircuitOptions();
  C.Sat.Clauses = getSatClauseOptions();
  C.Sat.Solver = getSatSolverOptions();
  C.Sat.Arrays = getSatArrayOptions();
  C.Sat.PrintStats = SatStats;
  C.KInduction.Paths = KindSimplePaths;
  C.KInduction.PathCheckSpread = KindPathCheckSpread;
  C.Portfolio.HeadStart = std::chrono::milliseconds(PortfolioHeadStart);
  C.Portfolio.ShareBaseCase = PortfolioShareBaseCase;
  if (PortfolioStartTogether)
    C.Portfolio.IdleCores = countIdleCores;
  C.Ic3 = getIc3Options();
  C.Memories.Ic3 = Ic3Memories;
  C.Memories.KInduction = KindMemories;
#if NORVEX_BMC_LINKS_Z3
  C.Z3.OnBrokenModel = Z3BrokenModels;
#endif
}
