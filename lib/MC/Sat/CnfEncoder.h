//===- CnfEncoder.h - The cones of a graph in CaDiCaL ----------*- C++ -*-===//
///
/// \file
/// One CaDiCaL instance and the clauses of the parts of an and-inverter
/// graph that reached it: only the cone of each edge encoded, one Tseitin
/// definition per AND node, with variables numbered densely in the order
/// nodes reach the solver, since CaDiCaL keeps every variable up to the
/// largest one in its decision queue. The constant node is variable 1,
/// false by a unit clause. The owner solves through getSolver and adds
/// clauses of literals it got here.
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_MC_SAT_CNFENCODER_H
#define NORVEX_MC_SAT_CNFENCODER_H

#include "Aig.h"
#include "llvm/ADT/ArrayRef.h"
#include "llvm/ADT/STLFunctionalExtras.h"
#include <cadical.hpp>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace norvex {
namespace mc {

/// A CaDiCaL solver holding the cones of the edges of one graph.
class CnfEncoder {
public:
  /// How much of each node's definition is encoded, and when to stop.
  struct Options {
    Options(bool Polarity = true, bool IteClauses = true)
        : Polarity(Polarity), IteClauses(IteClauses) {}

    /// Encode each AND only in the directions its uses need: a literal
    /// used true in a clause or an assumption needs the half that says the
    /// node implies its AND, one used false the converse. Without it every
    /// node gets both halves, so that the model gives every encoded node
    /// its value in the graph.
    bool Polarity;
    /// Encode a multiplexer or an exclusive or of AND nodes (Aig::matchIte)
    /// as one variable and two clauses a half.
    bool IteClauses;
    /// Number each node after its operands and add its clauses as it is
    /// numbered, walking the cone in post-order, rather than number a node
    /// before its operands and add the cone's clauses at once: a search
    /// tuned on that order of variables and clauses keeps it. Only with
    /// both halves of every node and no multiplexer clauses (Polarity and
    /// IteClauses off).
    bool OperandsFirst = false;
    /// If set, asked before the first node a call encodes and after every
    /// 1,024 more: once it answers true, encoding ends there, nodes left
    /// waiting may keep variables without clauses, and the call returns
    /// the constant's literal for a node it gave no variable. For an owner
    /// that makes no solve once it must stop.
    std::function<bool()> ShouldStop;
  };

  /// An encoder of the nodes of \p G, which must outlive it, into a solver
  /// of its own. \p Configure, if given, sets up the solver before the
  /// first clause, as CaDiCaL takes most options only then.
  CnfEncoder(const Aig &G, Options Opts,
             llvm::function_ref<void(CaDiCaL::Solver &)> Configure = {});

  /// The solver, for solving and reading its model; clauses added to it
  /// directly name literals returned by encode or makeVar.
  CaDiCaL::Solver &getSolver() { return Solver; }
  const CaDiCaL::Solver &getSolver() const { return Solver; }

  /// Adds the clauses of the cone of \p L that a use of \p L as true, in
  /// a clause or an assumption, needs; returns the solver literal of \p L.
  /// The nodes made in the graph since the last call may be encoded.
  int encode(AigLit L);
  /// The solver literal of \p L, or 0 if its node has no variable yet.
  int getLit(AigLit L) const {
    unsigned Var = Aig::getVar(L);
    int V = Var < CnfVar.size() ? CnfVar[Var] : 0;
    return Aig::isNegated(L) ? -V : V;
  }
  /// Returns a new variable that stands for no node.
  int makeVar() { return ++NumVars; }
  /// The number of variables, the constant's included.
  int getNumVars() const { return NumVars; }
  /// The variable of each node (0 for one that has none), up to the last
  /// node of the graph when encode was last called.
  llvm::ArrayRef<int> getVars() const { return CnfVar; }

private:
  const Aig &G;
  Options Opts;
  CaDiCaL::Solver Solver;

  /// Per AIG node: its variable once it reached the solver, else 0; and
  /// which of its clauses are there: Implies says that the node implies
  /// its AND, Implied the converse.
  std::vector<int> CnfVar;
  enum Half : uint8_t { Implies = 1, Implied = 2 };
  std::vector<uint8_t> Encoded;
  int NumVars = 1;
  /// Nodes and the halves still to encode, and the clauses found, at most
  /// about MaxBuffered literals of them.
  std::vector<std::pair<unsigned, uint8_t>> Pending;
  std::vector<int> Clauses;
  static constexpr size_t MaxBuffered = 1 << 16;
  /// The nodes of the post-order walk, Options::OperandsFirst.
  std::vector<unsigned> Walk;

  /// Encodes the cone of \p L, each node before its operands.
  void encodeNodesFirst(AigLit L);
  /// Gives the clauses found to the solver, their variables reserved.
  void flushClauses();
  /// Encodes the cone of node \p Root in post-order.
  void encodeOperandsFirst(unsigned Root);
};

} // namespace mc
} // namespace norvex

#endif // NORVEX_MC_SAT_CNFENCODER_H
