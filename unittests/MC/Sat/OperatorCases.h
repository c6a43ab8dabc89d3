//===- OperatorCases.h - The operators of the bit-level tests ---*- C++ -*-===//
///
/// \file
/// What the tests of the bit-blaster, the word graph and the bit-level
/// backend share: every bit-vector operator of Ops.def with its operands,
/// the nodes and widths to test it at, its assignments of operand values
/// (all of them up to 4 bits, the edge values beyond), and a circuit
/// compared with the evaluator on them. Each test file uses some of it.
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_UNITTESTS_OPERATORCASES_H
#define NORVEX_UNITTESTS_OPERATORCASES_H

#include "Sat/Aig.h"
#include "Sat/BitBlaster.h"
#include "Sat/Words.h"
#include "norvex/btor2/Eval.h"
#include "norvex/btor2/Model.h"
#include "norvex/mc/Backend.h"
#include "llvm/ADT/STLExtras.h"
#include "llvm/ADT/SmallString.h"
#include "llvm/Support/KnownBits.h"
#include "gtest/gtest.h"
#include <deque>
#include <map>
#include <string>
#include <vector>

using namespace llvm;
using namespace norvex::btor2;
using namespace norvex::mc;

namespace {

/// A value operator on bit-vectors and its number of operands.
struct OpCase {
  Op Kind;
  unsigned NumArgs;
};

/// Every operator on bit-vectors in Ops.def.
constexpr OpCase Operators[] = {
#define BTOR2_BITVECTOR_OP(Enumerator, ...)                                    \
  {Op::Enumerator, getArity(Op::Enumerator)},
#define BTOR2_UNARY_OP BTOR2_BITVECTOR_OP
#define BTOR2_INDEXED_OP BTOR2_BITVECTOR_OP
#define BTOR2_BINARY_OP BTOR2_BITVECTOR_OP
#define BTOR2_TERNARY_OP BTOR2_BITVECTOR_OP
#include "norvex/btor2/Ops.def"
#undef BTOR2_BITVECTOR_OP
};

bool isBoolean(Op Kind) { return getShape(Kind) == Shape::Boolean; }

/// The extension of sext and uext.
constexpr unsigned Extra = 3;

/// Sets the indexes and the width of \p N, an indexed operator on operands of
/// width \p W.
void setIndexes(Node &N, unsigned W) {
  switch (N.Kind) {
  case Op::Sext:
  case Op::Uext:
    N.Width = W + Extra;
    return;
  case Op::Slice:
    N.Upper = W - 1;
    N.Lower = W / 3;
    N.Width = N.Upper - N.Lower + 1;
    return;
#define BTOR2_OP(Enumerator, ...) case Op::Enumerator:
#define BTOR2_INDEXED_OP(...)
#include "norvex/btor2/Ops.def"
    break;
  }
  ADD_FAILURE() << "no indexes for " << getOpName(N.Kind).str();
  N.Width = W;
}

/// The indexes of \p N as the model's text gives them, after its operands.
std::string indexText(const Node &N) {
  switch (N.Kind) {
  case Op::Sext:
  case Op::Uext:
    return std::to_string(Extra);
  case Op::Slice:
    return std::to_string(N.Upper) + " " + std::to_string(N.Lower);
#define BTOR2_OP(Enumerator, ...) case Op::Enumerator:
#define BTOR2_INDEXED_OP(...)
#include "norvex/btor2/Ops.def"
    return "";
  }
  return "";
}

/// The node of \p C on operands of width \p W (the condition of an ite has
/// one bit).
Node makeNode(const OpCase &C, unsigned W) {
  Node N;
  N.Id = 1;
  N.Kind = C.Kind;
  N.Line = 1;
  N.Args.resize(C.NumArgs, Operand{0, false});
  switch (getResultSort(C.Kind)) {
  case ResultSort::Bit:
    N.Width = 1;
    break;
  case ResultSort::Same:
    N.Width = W;
    break;
  case ResultSort::Concat:
    N.Width = 2 * W;
    break;
  case ResultSort::Indexed:
    setIndexes(N, W);
    break;
  case ResultSort::None:
  case ResultSort::Declared:
  case ResultSort::Element:
    ADD_FAILURE() << "not an operator on bit-vectors: "
                  << getOpName(C.Kind).str();
    N.Width = W;
    break;
  }
  return N;
}

unsigned argWidth(const OpCase &C, unsigned Arg, unsigned W) {
  return getShape(C.Kind) == Shape::Ite && Arg == 0 ? 1 : W;
}

/// One assignment: a value per operand.
using Assignment = SmallVector<APInt, 3>;

std::string describe(const OpCase &C, const Assignment &A) {
  std::string S = getOpName(C.Kind).str();
  for (const APInt &V : A) {
    SmallString<40> Digits;
    V.toString(Digits, 16, /*Signed=*/false, /*formatAsCLiteral=*/true);
    S += " " + std::string(Digits) + ":" + std::to_string(V.getBitWidth());
  }
  return S;
}

/// A configuration of the graph and the blaster.
struct Config {
  Aig::Options Graph;
  BitBlaster::Options Blaster;
};

const Config Configs[] = {
    {{/*Hash=*/true, /*Rewrite=*/true}, {false, true}},
    {{/*Hash=*/false, /*Rewrite=*/false}, {false, false}},
    {{/*Hash=*/true, /*Rewrite=*/true}, {/*ColumnMultiplier=*/true, true}},
    {{/*Hash=*/true, /*Rewrite=*/true},
     {false, true, false, /*PlainArithmetic=*/true}},
    {{/*Hash=*/false, /*Rewrite=*/false},
     {/*ColumnMultiplier=*/true, false, false, /*PlainArithmetic=*/true}},
    {{/*Hash=*/true, /*Rewrite=*/true},
     {false, true, false, false, /*LeanCircuits=*/false}},
};

/// Blasts \p C at width \p W once and compares it with the evaluator on
/// every assignment in \p Cases. Operand I is a constant in the graph when
/// bit I of \p ConstantArgs is set; all cases then share that operand's
/// value in the first case.
void checkCases(const Config &Cfg, const OpCase &C, unsigned W,
                ArrayRef<Assignment> Cases, unsigned ConstantArgs = 0) {
  Node N = makeNode(C, W);
  Aig G(Cfg.Graph);
  BitBlaster B(G, Cfg.Blaster);
  SmallVector<Bits, 3> Args;
  for (unsigned I = 0; I != C.NumArgs; ++I) {
    if (ConstantArgs >> I & 1) {
      Args.push_back(BitBlaster::constant(Cases[0][I]));
      continue;
    }
    Bits Inputs;
    for (unsigned J = 0; J != argWidth(C, I, W); ++J)
      Inputs.push_back(G.makeInput());
    Args.push_back(Inputs);
  }
  SmallVector<ArrayRef<AigLit>, 3> Refs(Args.begin(), Args.end());
  Bits Out = B.blast(N, Refs);
  ASSERT_EQ(Out.size(), N.Width) << getOpName(C.Kind).str();

  std::vector<uint64_t> Values;
  for (size_t First = 0; First < Cases.size(); First += 64) {
    size_t Count = std::min<size_t>(64, Cases.size() - First);
    Values.assign(G.getNumNodes(), 0);
    for (size_t P = 0; P != Count; ++P)
      for (unsigned I = 0; I != C.NumArgs; ++I)
        for (unsigned J = 0, E = Args[I].size(); J != E; ++J)
          if (!Aig::isConstant(Args[I][J]) && Cases[First + P][I][J])
            Values[Aig::getVar(Args[I][J])] |= uint64_t(1) << P;
    G.simulate(Values);
    for (size_t P = 0; P != Count; ++P) {
      const Assignment &A = Cases[First + P];
      APInt Expected = evaluateOperator(N, A);
      APInt Got(N.Width, 0);
      for (unsigned J = 0; J != N.Width; ++J)
        if (Aig::valueOf(Out[J], Values) >> P & 1)
          Got.setBit(J);
      ASSERT_EQ(Got, Expected) << describe(C, A);
    }
  }
}

/// Every assignment of the operands of \p C at width \p W.
std::vector<Assignment> allAssignments(const OpCase &C, unsigned W) {
  unsigned Bits = 0;
  for (unsigned I = 0; I != C.NumArgs; ++I)
    Bits += argWidth(C, I, W);
  std::vector<Assignment> Cases;
  for (uint64_t Counter = 0; Counter != uint64_t(1) << Bits; ++Counter) {
    Assignment A;
    uint64_t Rest = Counter;
    for (unsigned I = 0; I != C.NumArgs; ++I) {
      unsigned AW = argWidth(C, I, W);
      A.push_back(APInt(AW, Rest & ((uint64_t(1) << AW) - 1)));
      Rest >>= AW;
    }
    Cases.push_back(std::move(A));
  }
  return Cases;
}

std::vector<APInt> edgeValues(unsigned W) {
  return {APInt::getZero(W), APInt(W, 1), APInt::getAllOnes(W),
          APInt::getSignedMinValue(W), APInt::getSignedMaxValue(W)};
}

/// Every combination of edge values of the operands of \p C at width \p W.
std::vector<Assignment> edgeAssignments(const OpCase &C, unsigned W) {
  std::vector<Assignment> Cases{Assignment()};
  for (unsigned I = 0; I != C.NumArgs; ++I) {
    std::vector<Assignment> Longer;
    for (const Assignment &A : Cases)
      for (const APInt &V : edgeValues(argWidth(C, I, W))) {
        Assignment B = A;
        B.push_back(V);
        Longer.push_back(std::move(B));
      }
    Cases = std::move(Longer);
  }
  return Cases;
}

} // namespace

#endif // NORVEX_UNITTESTS_OPERATORCASES_H
