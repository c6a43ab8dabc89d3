//===- CnfEncoder.cpp - The cones of an and-inverter graph in CaDiCaL -----===//
///
/// \file
/// Each node reaches the solver in the directions its uses need (with
/// Options::Polarity), its operands after it, without recursion: a cone can
/// be as deep as an unrolling is long. The clauses of one call are added at
/// once, after the solver has reserved their variables, those found before
/// a stop (Options::ShouldStop) included; a deep cone's in batches. With
/// Options::OperandsFirst a node reaches it after its operands instead, its
/// clauses at once.
///
//===----------------------------------------------------------------------===//

#include "CnfEncoder.h"
#include <cassert>

using namespace llvm;
using namespace norvex::mc;

CnfEncoder::CnfEncoder(const Aig &G, Options Opts,
                       function_ref<void(CaDiCaL::Solver &)> Configure)
    : G(G), Opts(Opts) {
  assert((!Opts.OperandsFirst || (!Opts.Polarity && !Opts.IteClauses)) &&
         "the post-order walk encodes both halves of every AND");
  if (Configure)
    Configure(Solver);
  // The constant node is variable 1, and false.
  Solver.add(-1);
  Solver.add(0);
  CnfVar.push_back(1);
  Encoded.push_back(Implies | Implied);
}

int CnfEncoder::encode(AigLit L) {
  CnfVar.resize(G.getNumNodes(), 0);
  Encoded.resize(G.getNumNodes(), 0);
  if (Opts.OperandsFirst)
    encodeOperandsFirst(Aig::getVar(L));
  else
    encodeNodesFirst(L);
  // Only a stop leaves the node of L without a variable.
  int Lit = getLit(L);
  return Lit ? Lit : getLit(Aig::negateIf(Aig::False, Aig::isNegated(L)));
}

void CnfEncoder::encodeNodesFirst(AigLit L) {
  // A literal true in a clause or an assumption must imply its node's
  // value: a positive one needs the node's Implies half, a negative one the
  // Implied half. Without polarities every node gets both.
  auto Needed = [Polar = Opts.Polarity](AigLit Edge, bool Positive) -> uint8_t {
    if (!Polar)
      return Implies | Implied;
    return Positive != Aig::isNegated(Edge) ? Implies : Implied;
  };
  auto VarOf = [&](unsigned Var) {
    if (!CnfVar[Var])
      CnfVar[Var] = ++NumVars;
    return CnfVar[Var];
  };
  Pending.push_back({Aig::getVar(L), Needed(L, true)});
  for (unsigned Done = 0; !Pending.empty();) {
    // A deep cone's clauses reach the solver in batches, so that the
    // buffer stays small beside the solver's own copy.
    if (Clauses.size() >= MaxBuffered)
      flushClauses();
    auto [Var, Want] = Pending.back();
    Pending.pop_back();
    if (G.isPlain(Var))
      Want = Implies | Implied;
    uint8_t Missing = Want & ~Encoded[Var];
    if (!Missing)
      continue;
    if (Opts.ShouldStop && !(Done++ % 1024) && Opts.ShouldStop()) {
      Pending.clear();
      break;
    }
    Encoded[Var] |= Missing;
    int Out = VarOf(Var);
    if (G.isInput(Var))
      continue;
    AigLit C, T, E;
    if (Opts.IteClauses && !G.isPlain(Var) && G.matchIte(Var, C, T, E)) {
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
  flushClauses();
}

void CnfEncoder::flushClauses() {
  if (Clauses.empty())
    return;
  Solver.reserve(NumVars);
  for (int Lit : Clauses)
    Solver.add(Lit);
  Clauses.clear();
}

void CnfEncoder::encodeOperandsFirst(unsigned Root) {
  Walk.push_back(Root);
  for (unsigned Done = 0; !Walk.empty();) {
    unsigned Var = Walk.back();
    if (CnfVar[Var]) {
      Walk.pop_back();
      continue;
    }
    AigLit Left = G.getLeft(Var), Right = G.getRight(Var);
    if (!G.isInput(Var)) {
      unsigned A = Aig::getVar(Left), B = Aig::getVar(Right);
      if (!CnfVar[A] || !CnfVar[B]) {
        if (!CnfVar[A])
          Walk.push_back(A);
        if (!CnfVar[B])
          Walk.push_back(B);
        continue;
      }
    }
    if (Opts.ShouldStop && !(Done++ % 1024) && Opts.ShouldStop()) {
      Walk.clear();
      return;
    }
    Walk.pop_back();
    int Out = CnfVar[Var] = ++NumVars;
    Encoded[Var] = Implies | Implied;
    if (G.isInput(Var))
      continue;
    int A = getLit(Left), B = getLit(Right);
    for (int Lit : {-Out, A, 0, -Out, B, 0, Out, -A, -B, 0})
      Solver.add(Lit);
  }
}
