//===- Aig.h - And-inverter graphs with structural hashing ------*- C++ -*-===//
///
/// \file
/// The Boolean circuit that the bit-level backend builds: two-input AND
/// nodes and inputs, edges that may be negated. Nodes are numbered in the
/// order they are made, so every AND comes after its operands. Making an
/// AND folds constants, applies a few rewrites over two levels of ANDs and
/// returns an existing node with the same operands (structural hashing), so
/// equal subcircuits, in one frame of an unrolling or across frames, are
/// shared.
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_MC_AIG_H
#define NORVEX_MC_AIG_H

#include "llvm/ADT/ArrayRef.h"
#include <cstdint>
#include <vector>

namespace norvex {
namespace mc {

/// An edge of the graph: twice the index of the node it comes from, plus one
/// when it is negated. Node 0 is the constant false.
using AigLit = uint32_t;

/// An and-inverter graph.
class Aig {
public:
  /// What making an AND may do besides folding constants.
  struct Options {
    /// Return the existing node for the same two operands.
    bool Hash = true;
    /// Rewrite over two levels of ANDs (contradiction, idempotence,
    /// subsumption, substitution, resolution).
    bool Rewrite = true;
  };

  static constexpr AigLit False = 0;
  static constexpr AigLit True = 1;

  Aig() : Aig(Options()) {}
  explicit Aig(Options Opts);

  static unsigned getVar(AigLit L) { return L >> 1; }
  static bool isNegated(AigLit L) { return L & 1; }
  static AigLit negate(AigLit L) { return L ^ 1; }
  static AigLit negateIf(AigLit L, bool Negate) { return L ^ AigLit(Negate); }
  static bool isConstant(AigLit L) { return L < 2; }

  /// Returns a fresh input.
  AigLit makeInput();
  /// Returns an edge equivalent to A and B.
  AigLit makeAnd(AigLit A, AigLit B);
  AigLit makeOr(AigLit A, AigLit B) {
    return negate(makeAnd(negate(A), negate(B)));
  }
  AigLit makeXor(AigLit A, AigLit B);
  AigLit makeXnor(AigLit A, AigLit B) { return negate(makeXor(A, B)); }
  /// Returns an edge equivalent to "if C then T else E".
  AigLit makeIte(AigLit C, AigLit T, AigLit E);
  /// Returns the AND (or the OR) of all of \p Lits, as a balanced tree.
  AigLit makeAndAll(llvm::ArrayRef<AigLit> Lits);
  AigLit makeOrAll(llvm::ArrayRef<AigLit> Lits);

  /// The number of nodes, the constant included.
  unsigned getNumNodes() const { return Nodes.size(); }
  /// Whether node \p Var is an input (the constant is not).
  bool isInput(unsigned Var) const { return Var && !Nodes[Var].Left; }
  /// The operands of AND node \p Var.
  AigLit getLeft(unsigned Var) const { return Nodes[Var].Left; }
  AigLit getRight(unsigned Var) const { return Nodes[Var].Right; }

  /// Whether AND node \p Var is ~(C & T) & ~(~C & E), the negation of
  /// "if C then T else E" (an exclusive or when T is ~E); sets C, T and E.
  bool matchIte(unsigned Var, AigLit &C, AigLit &T, AigLit &E) const;

  /// Marks the nodes made from node \p From on as plain: each is to be
  /// encoded on its own, both halves of its definition.
  void markPlain(unsigned From);
  /// Whether node \p Var was marked plain.
  bool isPlain(unsigned Var) const { return Var < Plain.size() && Plain[Var]; }

  /// Computes 64 assignments at once: \p Values holds one word per node,
  /// bit I of each word for assignment I; the inputs' words are given, the
  /// constant's and ANDs' words from node \p From on are set.
  void simulate(std::vector<uint64_t> &Values, unsigned From = 0) const;
  /// The word of \p L among \p Values, as simulate leaves them.
  static uint64_t valueOf(AigLit L, llvm::ArrayRef<uint64_t> Values) {
    uint64_t V = Values[getVar(L)];
    return isNegated(L) ? ~V : V;
  }

private:
  struct AndNode {
    /// Both 0 for inputs and the constant.
    AigLit Left, Right;
  };

  Options Opts;
  std::vector<AndNode> Nodes;
  /// Which nodes are plain; empty when none is.
  std::vector<bool> Plain;
  /// The AND nodes by their operands, open addressing: a node's index, 0
  /// (the constant's) for an empty slot.
  std::vector<unsigned> Table;
  unsigned NumHashed = 0;

  bool isAnd(AigLit L) const { return getVar(L) && Nodes[getVar(L)].Left; }
  /// The two-level rewrites of A and B, or none.
  bool rewrite(AigLit A, AigLit B, AigLit &Result);
  AigLit makeNode(AigLit A, AigLit B);
  static unsigned hash(AigLit A, AigLit B);
  void grow();
};

} // namespace mc
} // namespace norvex

#endif // NORVEX_MC_AIG_H
