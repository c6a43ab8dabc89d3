//===- BitBlaster.h - BTOR2 operators as and-inverter graphs ----*- C++ -*-===//
///
/// \file
/// Turns each BTOR2 operator into AIG edges, one per bit, least significant
/// bit first, with the semantics of the concrete evaluator: shifts by the
/// width or more, rotations modulo the width, division and remainder by
/// zero, the overflow predicates. The circuits are the ones SAT solvers
/// handle well: ripple-carry adders and comparators, multipliers that add
/// one row per bit of the multiplier (a constant multiplier leaves only
/// the rows of its one bits), restoring division shared by the operators
/// of the same operands (or a quotient and a remainder of fresh inputs,
/// which conditions define), logarithmic shifters.
/// Constant operands fold through the graph.
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_MC_BITBLASTER_H
#define NORVEX_MC_BITBLASTER_H

#include "Aig.h"
#include "norvex/btor2/Model.h"
#include "llvm/ADT/APInt.h"
#include "llvm/ADT/ArrayRef.h"
#include "llvm/ADT/SmallVector.h"
#include <map>
#include <tuple>
#include <vector>

namespace norvex {
namespace mc {

/// The bits of one value, least significant first.
using Bits = llvm::SmallVector<AigLit, 16>;

/// Builds the circuits of the operators in one graph.
class BitBlaster {
public:
  /// The circuit chosen where there is a choice.
  struct Options {
    /// Multiplication adds the rows of partial products one after another
    /// with ripple-carry adders; with this set it instead compresses each
    /// column with full adders (a Wallace-style tree).
    bool ColumnMultiplier = false;
    /// Multiplication takes the operand with more constant bits as the
    /// multiplier, whose zero bits cost no row.
    bool ConstantMultiplier = true;
    /// Division by a divisor that is not constant makes the quotient and
    /// the remainder fresh inputs, which takeConditions defines, instead of
    /// a restoring divider.
    bool FreshDivision = false;
    /// Products and magnitude comparisons are plain nodes (Aig::markPlain),
    /// and the full adders of products make their exclusive or from the AND
    /// that their carry uses.
    bool PlainArithmetic = false;
    /// Circuits make only the bits their results read: the overflow
    /// predicates of sums and differences a carry chain, division a
    /// subtractor as wide as the partial remainder, smod one adder, and a
    /// fresh division a product of the operands' width.
    bool LeanCircuits = true;
  };

  /// A quotient and a remainder of fresh inputs, and what they divide.
  struct FreshDivision {
    Bits A, B, Q, R;
  };

  explicit BitBlaster(Aig &G) : BitBlaster(G, Options()) {}
  BitBlaster(Aig &G, Options Opts) : G(G), Opts(Opts) {}

  /// Returns the bits of operator or constant node \p N (its kind, width
  /// and slice bounds) on the operands' bits \p Args, one entry per
  /// Node::Args, negation already applied. \p N must be a value node other
  /// than an input or a state.
  Bits blast(const btor2::Node &N, llvm::ArrayRef<llvm::ArrayRef<AigLit>> Args);

  /// Returns the constant \p Value as bits.
  static Bits constant(const llvm::APInt &Value);

  /// The conditions made since the last call that define the fresh
  /// quotients and remainders: a run where each holds gives them the
  /// evaluator's values, and only those. The caller asserts every one.
  std::vector<AigLit> takeConditions() { return std::move(Conditions); }
  /// Every fresh division made, in the order made.
  llvm::ArrayRef<FreshDivision> getFreshDivisions() const {
    return FreshDivisions;
  }

private:
  /// A quotient and a remainder.
  struct Division {
    Bits Q, R;
  };
  /// Signed (on absolute values) or not, dividend, divisor.
  using DivisionKey = std::tuple<bool, Bits, Bits>;

  Aig &G;
  Options Opts;
  /// The dividers made so far, so that udiv and urem, and sdiv, srem and
  /// smod, of the same operands share one.
  std::map<DivisionKey, Division> Divisions;
  std::vector<FreshDivision> FreshDivisions;
  std::vector<AigLit> Conditions;

  /// Whether full adders share the AND of their operands with the
  /// exclusive or, as PlainArithmetic makes them in products.
  bool SharedXor = false;

  AigLit fullAdd(AigLit A, AigLit B, AigLit &Carry);
  /// A xor B as "neither both nor neither", \p Both being A & B.
  AigLit xorOf(AigLit A, AigLit B, AigLit Both);
  AigLit majority(AigLit A, AigLit B, AigLit C);
  /// The carry out of A + B + \p Carry, without the sum.
  AigLit carryOut(llvm::ArrayRef<AigLit> A, llvm::ArrayRef<AigLit> B,
                  AigLit Carry);
  Bits add(llvm::ArrayRef<AigLit> A, llvm::ArrayRef<AigLit> B, AigLit Carry,
           AigLit *CarryOut = nullptr);
  Bits sub(llvm::ArrayRef<AigLit> A, llvm::ArrayRef<AigLit> B,
           AigLit *NoBorrow = nullptr);
  Bits negative(llvm::ArrayRef<AigLit> A);
  Bits invert(llvm::ArrayRef<AigLit> A);
  Bits ite(AigLit C, llvm::ArrayRef<AigLit> T, llvm::ArrayRef<AigLit> E);
  Bits absolute(llvm::ArrayRef<AigLit> A);
  Bits mul(llvm::ArrayRef<AigLit> A, llvm::ArrayRef<AigLit> B);
  Bits mulRows(llvm::ArrayRef<AigLit> A, llvm::ArrayRef<AigLit> B);
  Bits mulColumns(llvm::ArrayRef<AigLit> A, llvm::ArrayRef<AigLit> B);
  void divRem(llvm::ArrayRef<AigLit> A, llvm::ArrayRef<AigLit> B, Bits &Q,
              Bits &R);
  /// divRem making only the partial remainders' live bits.
  void leanDivRem(llvm::ArrayRef<AigLit> A, llvm::ArrayRef<AigLit> B, Bits &Q,
                  Bits &R);
  /// Makes \p Q and \p R fresh and the condition that defines them.
  void freshDivRem(llvm::ArrayRef<AigLit> A, llvm::ArrayRef<AigLit> B, Bits &Q,
                   Bits &R);
  /// The divider of \p A by \p B, of their absolute values if \p Signed.
  const Division &divide(bool Signed, llvm::ArrayRef<AigLit> A,
                         llvm::ArrayRef<AigLit> B);
  Bits signedDivRem(btor2::Op Kind, llvm::ArrayRef<AigLit> A,
                    llvm::ArrayRef<AigLit> B);
  Bits shift(btor2::Op Kind, llvm::ArrayRef<AigLit> A,
             llvm::ArrayRef<AigLit> B);
  Bits rotate(bool Left, llvm::ArrayRef<AigLit> A, llvm::ArrayRef<AigLit> B);
  AigLit equal(llvm::ArrayRef<AigLit> A, llvm::ArrayRef<AigLit> B);
  AigLit ult(llvm::ArrayRef<AigLit> A, llvm::ArrayRef<AigLit> B);
  AigLit slt(llvm::ArrayRef<AigLit> A, llvm::ArrayRef<AigLit> B);
  /// Returns the product of \p A and \p B and sets \p Overflow to whether
  /// the unsigned product does not fit their width.
  Bits mulOverflow(llvm::ArrayRef<AigLit> A, llvm::ArrayRef<AigLit> B,
                   AigLit &Overflow);
  AigLit umulo(llvm::ArrayRef<AigLit> A, llvm::ArrayRef<AigLit> B);
  AigLit saddo(llvm::ArrayRef<AigLit> A, llvm::ArrayRef<AigLit> B);
  AigLit ssubo(llvm::ArrayRef<AigLit> A, llvm::ArrayRef<AigLit> B);
  AigLit smulo(llvm::ArrayRef<AigLit> A, llvm::ArrayRef<AigLit> B);
  AigLit parity(llvm::ArrayRef<AigLit> A);
};

} // namespace mc
} // namespace norvex

#endif // NORVEX_MC_BITBLASTER_H
