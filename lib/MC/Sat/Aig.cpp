//===- Aig.cpp - And-inverter graphs with structural hashing --------------===//
///
/// \file
/// The AND constructor: operands in a fixed order, constants and the
/// one-level identities first, then the two-level rewrites, which never
/// make more than one new node, then the hash table.
///
//===----------------------------------------------------------------------===//

#include "Aig.h"
#include <algorithm>
#include <utility>

using namespace llvm;
using namespace norvex::mc;

// Keeps the circuit as an append-only vector in which an edge is twice a node's index plus a
// negation bit. The constructor makes node 0 first, so that edges 0 and 1 are the constants before
// anything else exists. The gate builders for or, exclusive or, if-then-else and lists all come
// down to makeAnd, which hands what it cannot simplify to makeNode. Because operands precede their
// users, simulate needs a single ascending pass.
Aig::Aig(Options Opts) : Opts(Opts) { Nodes.push_back({0, 0}); }

// Inputs stay out of the hash table, so two calls give two distinct variables. In a new graph the
// first one is node 1, edge 2.
AigLit Aig::makeInput() {
  Nodes.push_back({0, 0});
  return AigLit(Nodes.size() - 1) << 1;
}

unsigned Aig::hash(AigLit A, AigLit B) {
  // Both halves of the pair mixed in.
  uint64_t Key = uint64_t(A) << 32 | B;
  // The caller masks off the high bits, so the shifts bring the influence of A, held in the upper
  // half, down to the low ones.
  Key ^= Key >> 33;
  Key *= 0xff51afd7ed558ccdULL;
  Key ^= Key >> 33;
  return unsigned(Key);
}

// Doubles the table, starting from 1024 slots, and reinserts the nodes. Their operand pairs are
// already distinct, so no comparison is needed while probing.
void Aig::grow() {
  std::vector<unsigned> Old(std::max<size_t>(1024, 2 * Table.size()), 0);
  Old.swap(Table);
  // The size is a power of two, so masking is the same as taking the remainder.
  unsigned Mask = Table.size() - 1;
  for (unsigned Var : Old) {
    if (!Var)
      continue;
    unsigned I = hash(Nodes[Var].Left, Nodes[Var].Right) & Mask;
    while (Table[I])
      I = (I + 1) & Mask;
    Table[I] = Var;
  }
}

AigLit Aig::makeNode(AigLit A, AigLit B) {
  if (Opts.Hash) {
    // At most half full, so that probes stay short.
    if (2 * (NumHashed + 1) > Table.size())
      grow();
    // Taken after grow, which changes the size. The table keeps free slots, so the probe below
    // ends.
    unsigned Mask = Table.size() - 1;
    unsigned I = hash(A, B) & Mask;
    for (; Table[I]; I = (I + 1) & Mask)
      if (Nodes[Table[I]].Left == A && Nodes[Table[I]].Right == B)
        return AigLit(Table[I]) << 1;
    // The index the node is about to get; the push_back below must follow with nothing added in
    // between.
    Table[I] = Nodes.size();
    ++NumHashed;
  }
  Nodes.push_back({A, B});
  return AigLit(Nodes.size() - 1) << 1;
}

// Returns false with Result untouched when no rule applies. Two rules call makeAnd again, each
// time replacing an operand by an edge of a lower-numbered node, so the recursion ends.
bool Aig::rewrite(AigLit A, AigLit B, AigLit &Result) {
  // Tried with the operands both ways round.
  for (unsigned Round = 0; Round != 2; ++Round, std::swap(A, B)) {
    if (!isAnd(A))
      continue;
    AigLit A0 = getLeft(getVar(A)), A1 = getRight(getVar(A));
    if (!isNegated(A)) {
      // (a0 & a1) & ~a0 is false; (a0 & a1) & a0 is the first AND.
      if (B == negate(A0) || B == negate(A1)) {
        Result = False;
        return true;
      }
      if (B == A0 || B == A1) {
        Result = A;
        return true;
      }
      if (!isAnd(B))
        continue;
      AigLit B0 = getLeft(getVar(B)), B1 = getRight(getVar(B));
      if (!isNegated(B)) {
        // An operand of one AND is the negation of an operand of the other, so both cannot hold.
        if (A0 == negate(B0) || A0 == negate(B1) || A1 == negate(B0) ||
            A1 == negate(B1)) {
          Result = False;
          return true;
        }
        continue;
      }
      // (a0 & a1) & ~(~a0 & b1) is the first AND; (a0 & a1) & ~(a0 & b1)
      // is (a0 & a1) & ~b1.
      for (AigLit X : {A0, A1}) {
        // Tested for both operands before the substitution below, since this yields an existing
        // edge without another makeAnd.
        if (B0 == negate(X) || B1 == negate(X)) {
          Result = A;
          return true;
        }
      }
      for (AigLit X : {A0, A1}) {
        if (B0 == X || B1 == X) {
          Result = makeAnd(A, negate(B0 == X ? B1 : B0));
          return true;
        }
      }
      continue;
    }
    // ~(a0 & a1) & ~a0 is ~a0; ~(a0 & a1) & a0 is a0 & ~a1.
    if (B == negate(A0) || B == negate(A1)) {
      Result = B;
      return true;
    }
    if (B == A0 || B == A1) {
      Result = makeAnd(B, negate(B == A0 ? A1 : A0));
      return true;
    }
    if (!isAnd(B) || !isNegated(B))
      continue;
    // ~(x & y) & ~(x & ~y) is ~x.
    AigLit B0 = getLeft(getVar(B)), B1 = getRight(getVar(B));
    // With edges 2, 4 and the ANDs (2, 4) and (3, 4), both negated, the second test below matches
    // and gives 5, the negation of 4.
    if ((A0 == B0 && A1 == negate(B1)) || (A0 == B1 && A1 == negate(B0))) {
      Result = negate(A0);
      return true;
    }
    if ((A1 == B0 && A0 == negate(B1)) || (A1 == B1 && A0 == negate(B0))) {
      Result = negate(A1);
      return true;
    }
  }
  return false;
}

AigLit Aig::makeAnd(AigLit A, AigLit B) {
  // Sorting gives both operand orders one hash key and puts a constant, the smallest edge, into A,
  // so the tests below need not look for one in B.
  if (A > B)
    std::swap(A, B);
  if (A == False || A == negate(B))
    return False;
  if (A == True || A == B)
    return B;
  AigLit Result;
  if (Opts.Rewrite && rewrite(A, B, Result))
    return Result;
  // Both operands are now at least 2, so the node's Left is nonzero, which is what isAnd and
  // isInput rely on.
  return makeNode(A, B);
}

AigLit Aig::makeXor(AigLit A, AigLit B) {
  if (A == B)
    return False;
  if (A == negate(B))
    return True;
  if (isConstant(A))
    return negateIf(B, A == True);
  if (isConstant(B))
    return negateIf(A, B == True);
  return makeOr(makeAnd(A, negate(B)), makeAnd(negate(A), B));
}

AigLit Aig::makeIte(AigLit C, AigLit T, AigLit E) {
  if (T == E || C == True)
    return T;
  if (C == False)
    return E;
  // If C then T else ~T is true exactly when C and T agree.
  if (T == negate(E))
    return makeXnor(C, T);
  return makeOr(makeAnd(C, T), makeAnd(negate(C), E));
}

AigLit Aig::makeAndAll(ArrayRef<AigLit> Lits) {
  if (Lits.empty())
    return True;
  if (Lits.size() == 1)
    return Lits[0];
  size_t Half = Lits.size() / 2;
  AigLit Left = makeAndAll(Lits.take_front(Half));
  // A false half decides the result, so the other half is not built.
  if (Left == False)
    return False;
  return makeAnd(Left, makeAndAll(Lits.drop_front(Half)));
}

AigLit Aig::makeOrAll(ArrayRef<AigLit> Lits) {
  if (Lits.empty())
    return False;
  if (Lits.size() == 1)
    return Lits[0];
  size_t Half = Lits.size() / 2;
  AigLit Left = makeOrAll(Lits.take_front(Half));
  if (Left == True)
    return True;
  return makeOr(Left, makeOrAll(Lits.drop_front(Half)));
}

// Expects an AND node and writes the outputs only on a match. For edges 2 xor 4, built from (2, 5)
// and (3, 4), it sets C = 2, T = 5, E = 4.
bool Aig::matchIte(unsigned Var, AigLit &C, AigLit &T, AigLit &E) const {
  AigLit L = Nodes[Var].Left, R = Nodes[Var].Right;
  if (!isNegated(L) || !isNegated(R) || !isAnd(L) || !isAnd(R))
    return false;
  const AndNode &X = Nodes[getVar(L)], &Y = Nodes[getVar(R)];
  for (auto [XC, XT] : {std::pair(X.Left, X.Right), std::pair(X.Right, X.Left)})
    for (auto [YC, YE] :
         {std::pair(Y.Left, Y.Right), std::pair(Y.Right, Y.Left)})
      if (XC == negate(YC)) {
        C = XC;
        T = XT;
        E = YE;
        return true;
      }
  return false;
}

void Aig::markPlain(unsigned From) {
  if (From >= Nodes.size())
    return;
  // Nodes skipped since the last call become unmarked, and older marks stay. A node below From
  // that hashing reused keeps its state.
  Plain.resize(Nodes.size(), false);
  std::fill(Plain.begin() + From, Plain.end(), true);
}

void Aig::simulate(std::vector<uint64_t> &Values, unsigned From) const {
  Values.resize(Nodes.size());
  if (From == 0)
    Values[0] = 0;
  // From may equal the number of nodes, which computes nothing, but must not exceed it, as the
  // loop stops on equality. With From above 0 the earlier words, the constant's included, must
  // already be set.
  for (unsigned Var = std::max(From, 1u), E = Nodes.size(); Var != E; ++Var) {
    const AndNode &N = Nodes[Var];
    if (N.Left)
      Values[Var] = valueOf(N.Left, Values) & valueOf(N.Right, Values);
  }
}
