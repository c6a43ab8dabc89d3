//===- BitBlasterTest.cpp - The bit-blaster against the evaluator ---------===//
///
/// \file
/// Every operator's circuit is compared with the concrete evaluator, which
/// shares no code with it: on every operand value up to 4 bits, and on the
/// edge values (0, 1, all ones, the signed minimum and maximum) at widths
/// from 1 to 128 bits, with operands that are inputs of the graph or
/// constants folded through it. The graph is simulated 64 assignments at a
/// time. A subset goes through the bit-level backend and CaDiCaL instead,
/// so that the clauses are checked too. The word-level folding and
/// identities are checked the same way, on operands that are fresh words,
/// their negations and constants, as is the choice between a sum and its
/// operand moved into the sum; and the definitions found in constraints.
///
//===----------------------------------------------------------------------===//

#include "Sat/BitBlaster.h"
#include "Sat/Aig.h"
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

TEST(BitBlasterTest, EveryOperatorHasARowOrIsCheckedElsewhere) {
  // Every operator on bit-vectors is a row of Operators, with the arity of
  // its shape; constants, inputs, states and the lines that are not values
  // have no circuit of their own; read and write are the backend's, checked
  // by ArrayValueTest and the lit tests of arrays. Any other operator needs
  // checks of its own before it joins that list.
  const Op Elsewhere[] = {
#define BTOR2_OP(Enumerator, ...) Op::Enumerator,
#define BTOR2_UNARY_OP(...)
#define BTOR2_INDEXED_OP(...)
#define BTOR2_BINARY_OP(...)
#define BTOR2_TERNARY_OP(...)
#define BTOR2_ARRAY_OP(...)
#include "norvex/btor2/Ops.def"
      Op::Read,
      Op::Write,
  };
  for (unsigned I = 0; I != NumOps; ++I) {
    Op Kind = Op(I);
    unsigned Rows = count_if(Operators, [&](const OpCase &C) {
      return C.Kind == Kind && C.NumArgs == getArity(Kind);
    });
    EXPECT_EQ(Rows + is_contained(Elsewhere, Kind), 1u)
        << getOpName(Kind).str();
  }
}

TEST(BitBlasterTest, AgreesWithTheEvaluatorOnEveryValueUpToFourBits) {
  for (const Config &Cfg : Configs)
    for (const OpCase &C : Operators)
      for (unsigned W = 1; W <= (isBoolean(C.Kind) ? 1 : 4); ++W)
        checkCases(Cfg, C, W, allAssignments(C, W));
}

TEST(BitBlasterTest, AgreesWithTheEvaluatorOnEdgeValues) {
  for (const OpCase &C : Operators)
    for (unsigned W : {1, 7, 8, 63, 64, 65, 128}) {
      if (isBoolean(C.Kind) && W != 1)
        continue;
      checkCases(Configs[0], C, W, edgeAssignments(C, W));
    }
}

TEST(BitBlasterTest, AgreesWithTheEvaluatorOnConstantOperands) {
  // Each operand in turn is a constant, so that its circuit folds; every
  // edge value of it is tried against every edge value of the others.
  for (const Config &Cfg : Configs)
    for (const OpCase &C : Operators)
      for (unsigned W : {1, 3, 8, 65}) {
        if (isBoolean(C.Kind) && W != 1)
          continue;
        std::vector<Assignment> Cases = edgeAssignments(C, W);
        for (unsigned I = 0; I != C.NumArgs; ++I)
          for (const APInt &V : edgeValues(argWidth(C, I, W))) {
            std::vector<Assignment> Same;
            for (const Assignment &A : Cases)
              if (A[I] == V)
                Same.push_back(A);
            checkCases(Cfg, C, W, Same, 1u << I);
          }
      }
}

TEST(BitBlasterTest, SharesEqualNodesAndFoldsConstants) {
  Aig G;
  AigLit A = G.makeInput(), B = G.makeInput();
  AigLit X = G.makeAnd(A, B);
  EXPECT_EQ(G.makeAnd(B, A), X);
  EXPECT_EQ(G.makeAnd(A, Aig::negate(A)), Aig::False);
  EXPECT_EQ(G.makeAnd(A, Aig::True), A);
  EXPECT_EQ(G.makeAnd(X, Aig::negate(A)), Aig::False);
  EXPECT_EQ(G.makeAnd(X, A), X);
  unsigned Nodes = G.getNumNodes();
  EXPECT_EQ(G.makeXor(A, B), G.makeXor(A, B));
  EXPECT_EQ(G.getNumNodes(), Nodes + 3);
  Aig Unhashed(Aig::Options{/*Hash=*/false, /*Rewrite=*/false});
  AigLit C = Unhashed.makeInput(), D = Unhashed.makeInput();
  EXPECT_NE(Unhashed.makeAnd(C, D), Unhashed.makeAnd(D, C));
}

/// The value of word \p W of \p G when fresh word I is \p Fresh[I].
APInt evaluateWord(const WordGraph &G, WordRef W,
                   const std::map<unsigned, APInt> &Fresh) {
  unsigned Index = WordGraph::getIndex(W);
  APInt Value;
  if (G.isConstant(W)) {
    Value = G.getValue(W);
    // Constants are never negated edges.
    EXPECT_FALSE(WordGraph::isNegated(W));
  } else if (const Node *N = G.getOperator(Index)) {
    SmallVector<APInt, 3> Args;
    for (WordRef A : G.getArgs(Index))
      Args.push_back(evaluateWord(G, A, Fresh));
    Value = evaluateOperator(*N, Args);
  } else {
    Value = Fresh.at(Index);
  }
  return WordGraph::isNegated(W) ? ~Value : Value;
}

/// Every assignment of fresh words \p X and \p Y (\p W bits) and \p Cond
/// (one bit), by word index.
std::vector<std::map<unsigned, APInt>> everyValue(unsigned W, WordRef X,
                                                  WordRef Y, WordRef Cond) {
  std::vector<std::map<unsigned, APInt>> Out;
  for (uint64_t XV = 0; XV != uint64_t(1) << W; ++XV)
    for (uint64_t YV = 0; YV != uint64_t(1) << W; ++YV)
      for (uint64_t CV : {0, 1})
        Out.push_back({{WordGraph::getIndex(X), APInt(W, XV)},
                       {WordGraph::getIndex(Y), APInt(W, YV)},
                       {WordGraph::getIndex(Cond), APInt(1, CV)}});
  return Out;
}

TEST(BitBlasterTest, WordFoldingAgreesWithTheEvaluator) {
  // Every operator (and a second slice of the same width) on every choice
  // of operands among two fresh words x and y, ~x and the constants 0, 1
  // and all ones (a fresh c, ~c, 0 and 1 for a condition), all in one graph
  // per width, so that a word shared by mistake shows; each result is
  // evaluated on every value of x, y and c.
  for (bool Fold : {true, false})
    for (unsigned W = 1; W <= 3; ++W) {
      WordGraph G(WordGraph::Options{Fold, /*Hash=*/true});
      WordRef X = G.makeFresh(W), Y = G.makeFresh(W), Cond = G.makeFresh(1);
      auto Choices = [&](unsigned Width) -> std::vector<WordRef> {
        WordRef Fresh = Width == 1 && W != 1 ? Cond : X;
        std::vector<WordRef> Out = {Fresh, G.negate(Fresh),
                                    G.makeConstant(APInt::getZero(Width)),
                                    G.makeConstant(APInt(Width, 1))};
        if (Fresh == X)
          Out.insert(Out.end(), {Y, G.makeConstant(APInt::getAllOnes(Width))});
        return Out;
      };
      std::deque<Node> Nodes;
      for (const OpCase &C : Operators) {
        if (isBoolean(C.Kind) && W != 1)
          continue;
        Nodes.push_back(makeNode(C, W));
        if (C.Kind == Op::Slice && W == 3) {
          Nodes.push_back(Nodes.back());
          Nodes.back().Upper = 1;
          Nodes.back().Lower = 0;
        }
      }
      struct Made {
        const Node *N;
        SmallVector<WordRef, 3> Args;
        WordRef Result;
      };
      std::vector<Made> Words;
      for (const Node &N : Nodes) {
        OpCase C{N.Kind, unsigned(N.Args.size())};
        std::vector<SmallVector<WordRef, 3>> Combinations{{}};
        for (unsigned I = 0; I != C.NumArgs; ++I) {
          std::vector<SmallVector<WordRef, 3>> Longer;
          for (const auto &Prefix : Combinations)
            for (WordRef A : Choices(argWidth(C, I, W))) {
              Longer.push_back(Prefix);
              Longer.back().push_back(A);
            }
          Combinations = std::move(Longer);
        }
        for (const auto &Args : Combinations)
          Words.push_back({&N, Args, G.make(N, Args)});
      }
      for (const Made &M : Words) {
        EXPECT_EQ(G.make(*M.N, M.Args), M.Result) << getOpName(M.N->Kind).str();
        EXPECT_EQ(G.getWidth(M.Result), M.N->Width)
            << getOpName(M.N->Kind).str();
      }
      for (const auto &Fresh : everyValue(W, X, Y, Cond))
        for (const Made &M : Words) {
          Assignment Values;
          for (WordRef A : M.Args)
            Values.push_back(evaluateWord(G, A, Fresh));
          OpCase C{M.N->Kind, unsigned(M.Args.size())};
          ASSERT_EQ(evaluateWord(G, M.Result, Fresh),
                    evaluateOperator(*M.N, Values))
              << describe(C, Values) << (Fold ? "" : " unfolded");
        }
    }
}

TEST(BitBlasterTest, ChoicesMovedIntoSumsAgreeWithTheEvaluator) {
  // ite(c, s, x) and ite(c, x, s) for sums and differences s of x and y in
  // either order, with c or ~c, on every value of x, y and c; a choice
  // between x and a sum with x is no longer a choice.
  for (unsigned W = 1; W <= 3; ++W) {
    WordGraph G;
    WordRef X = G.makeFresh(W), Y = G.makeFresh(W), Cond = G.makeFresh(1);
    Node Add = makeNode({Op::Add, 2}, W), Sub = makeNode({Op::Sub, 2}, W),
         Ite = makeNode({Op::Ite, 3}, W);
    struct Made {
      WordRef Result;
      SmallVector<WordRef, 3> Args;
    };
    std::vector<Made> Words;
    WordRef YMinusX = G.make(Sub, {Y, X});
    for (WordRef S : {G.make(Add, {X, Y}), G.make(Add, {Y, X}),
                      G.make(Sub, {X, Y}), YMinusX})
      for (WordRef C : {Cond, G.negate(Cond)}) {
        Words.push_back({G.make(Ite, {C, S, X}), {C, S, X}});
        Words.push_back({G.make(Ite, {C, X, S}), {C, X, S}});
        // Only y - x stays a choice: x is not its first operand.
        for (const Made &M : ArrayRef<Made>(Words).take_back(2))
          EXPECT_EQ(G.getOperator(WordGraph::getIndex(M.Result))->Kind ==
                        Op::Ite,
                    S == YMinusX);
      }
    for (const auto &Fresh : everyValue(W, X, Y, Cond))
      for (const Made &M : Words) {
        Assignment Values;
        for (WordRef A : M.Args)
          Values.push_back(evaluateWord(G, A, Fresh));
        ASSERT_EQ(evaluateWord(G, M.Result, Fresh),
                  evaluateOperator(Ite, Values))
            << describe({Op::Ite, 3}, Values);
      }
  }
}

TEST(BitBlasterTest, KnownBitsHoldOnEveryValue) {
  // Nested words over fresh x and y (3 bits) and c (1 bit), drawn with a
  // fixed seed from the operators that have rules for known bits, with
  // constants and negations mixed in. On every value of x, y and c, each
  // word's value in the graph, where known bits may have folded it to a
  // constant, equals its expression's value computed directly, and its
  // known bits hold.
  WordGraph G;
  std::deque<Node> Nodes;
  auto MakeNode = [&](Op Kind, unsigned NumArgs, unsigned Width,
                      unsigned Upper = 0, unsigned Lower = 0) {
    Nodes.push_back(makeNode({Kind, NumArgs}, 3));
    Nodes.back().Width = Width;
    Nodes.back().Upper = Upper;
    Nodes.back().Lower = Lower;
    return &Nodes.back();
  };
  /// A word and how to compute it: from the fresh words (Leaf 0, 1 and 2
  /// for x, y and c), as a constant, or as an operator on other entries.
  struct Entry {
    WordRef W;
    const Node *N = nullptr;
    SmallVector<unsigned, 3> Args;
    int Leaf = -1;
    APInt Value;
    bool Negated = false;
  };
  std::vector<Entry> Entries;
  std::vector<unsigned> Wide, Bit;
  auto AddLeaf = [&](WordRef W, int Leaf, APInt Value = APInt()) {
    Entries.push_back({W, nullptr, {}, Leaf, Value});
    (G.getWidth(W) == 1 ? Bit : Wide).push_back(Entries.size() - 1);
  };
  WordRef X = G.makeFresh(3), Y = G.makeFresh(3), C = G.makeFresh(1);
  AddLeaf(X, 0);
  AddLeaf(Y, 1);
  AddLeaf(C, 2);
  for (uint64_t V : {0, 1, 4, 6, 7})
    AddLeaf(G.makeConstant(APInt(3, V)), -1, APInt(3, V));
  for (uint64_t V : {0, 1})
    AddLeaf(G.makeConstant(APInt(1, V)), -1, APInt(1, V));
  const Op WideOps[] = {Op::And,  Op::Or,  Op::Xor, Op::Nand, Op::Nor,
                        Op::Xnor, Op::Add, Op::Sub, Op::Sll,  Op::Srl,
                        Op::Sra,  Op::Inc, Op::Dec, Op::Neg,  Op::Ite};
  const Op BitOps[] = {Op::Eq,     Op::Neq,   Op::Ult,  Op::Ulte,    Op::Ugt,
                       Op::Ugte,   Op::Slt,   Op::Slte, Op::Sgt,     Op::Sgte,
                       Op::Redand, Op::Redor, Op::Iff,  Op::Implies, Op::And};
  uint64_t Seed = 1;
  auto Next = [&](uint64_t Bound) {
    Seed = Seed * 6364136223846793005u + 1442695040888963407u;
    return (Seed >> 33) % Bound;
  };
  // Recent entries more often, so that words nest deeply.
  auto Pick = [&](const std::vector<unsigned> &Pool) {
    unsigned I = Next(2)
                     ? Pool.size() - 1 - Next(std::min<size_t>(8, Pool.size()))
                     : Next(Pool.size());
    return Pool[I];
  };
  auto Use = [&](unsigned E) {
    WordRef W = Entries[E].W;
    return Next(4) == 0 ? G.negate(W) : W;
  };
  for (unsigned Step = 0; Step != 3000; ++Step) {
    Entry E;
    unsigned Shape = Next(10);
    if (Shape < 6) {
      Op Kind = WideOps[Next(std::size(WideOps))];
      unsigned NumArgs = Kind == Op::Inc || Kind == Op::Dec || Kind == Op::Neg
                             ? 1
                         : Kind == Op::Ite ? 3
                                           : 2;
      E.N = MakeNode(Kind, NumArgs, 3);
      if (Kind == Op::Ite)
        E.Args = {Pick(Bit), Pick(Wide), Pick(Wide)};
      else
        for (unsigned I = 0; I != NumArgs; ++I)
          E.Args.push_back(Pick(Wide));
    } else if (Shape < 8) {
      Op Kind = BitOps[Next(std::size(BitOps))];
      bool OnBits = Kind == Op::Iff || Kind == Op::Implies || Kind == Op::And;
      bool Unary = Kind == Op::Redand || Kind == Op::Redor;
      E.N = MakeNode(Kind, Unary ? 1 : 2, 1);
      for (unsigned I = 0; I != (Unary ? 1u : 2u); ++I)
        E.Args.push_back(Pick(OnBits ? Bit : Wide));
    } else if (Shape == 8) {
      // Three bits out of a concatenation of two words.
      unsigned Lower = Next(4);
      Entry Cat;
      Cat.N = MakeNode(Op::Concat, 2, 6);
      Cat.Args = {Pick(Wide), Pick(Wide)};
      Cat.W = G.make(*Cat.N, {Entries[Cat.Args[0]].W, Entries[Cat.Args[1]].W});
      Entries.push_back(Cat);
      E.N = MakeNode(Op::Slice, 1, 3, Lower + 2, Lower);
      E.Args = {unsigned(Entries.size() - 1)};
    } else {
      E.N = MakeNode(Next(2) ? Op::Uext : Op::Sext, 1, 3);
      E.Args = {Pick(Bit)};
    }
    SmallVector<WordRef, 3> Args;
    for (unsigned A : E.Args) {
      WordRef W = Entries[A].N == nullptr || G.getWidth(Entries[A].W) != 6
                      ? Use(A)
                      : Entries[A].W;
      Args.push_back(W);
    }
    E.W = G.make(*E.N, Args);
    // The expression reads the operands as given to make.
    SmallVector<unsigned, 3> Given;
    for (unsigned I = 0; I != E.Args.size(); ++I) {
      unsigned A = E.Args[I];
      if (Args[I] == Entries[A].W) {
        Given.push_back(A);
        continue;
      }
      Entry Not;
      Not.W = Args[I];
      Not.Args = {A};
      Not.Negated = true;
      Entries.push_back(Not);
      Given.push_back(Entries.size() - 1);
    }
    E.Args = Given;
    Entries.push_back(E);
    (E.N->Width == 1 ? Bit : Wide).push_back(Entries.size() - 1);
  }

  std::vector<APInt> Direct(Entries.size()), InGraph(G.getNumWords());
  for (uint64_t XV = 0; XV != 8; ++XV)
    for (uint64_t YV = 0; YV != 8; ++YV)
      for (uint64_t CV : {0, 1}) {
        const APInt Fresh[] = {APInt(3, XV), APInt(3, YV), APInt(1, CV)};
        // The graph's words in the order they were made, operands first.
        for (unsigned I = 0, E = G.getNumWords(); I != E; ++I) {
          WordRef W = WordRef(I) << 1;
          if (G.isConstant(W)) {
            InGraph[I] = G.getValue(W);
          } else if (const Node *N = G.getOperator(I)) {
            Assignment Values;
            for (WordRef A : G.getArgs(I)) {
              const APInt &V = InGraph[WordGraph::getIndex(A)];
              Values.push_back(WordGraph::isNegated(A) ? ~V : V);
            }
            InGraph[I] = evaluateOperator(*N, Values);
          } else {
            InGraph[I] = Fresh[I == WordGraph::getIndex(X)   ? 0
                               : I == WordGraph::getIndex(Y) ? 1
                                                             : 2];
          }
        }
        for (unsigned I = 0; I != Entries.size(); ++I) {
          const Entry &E = Entries[I];
          if (E.Leaf >= 0)
            Direct[I] = Fresh[E.Leaf];
          else if (E.Negated)
            Direct[I] = ~Direct[E.Args[0]];
          else if (!E.N)
            Direct[I] = E.Value;
          else {
            Assignment Values;
            for (unsigned A : E.Args)
              Values.push_back(Direct[A]);
            Direct[I] = evaluateOperator(*E.N, Values);
          }
          const APInt &V = InGraph[WordGraph::getIndex(E.W)];
          APInt Value = WordGraph::isNegated(E.W) ? ~V : V;
          ASSERT_EQ(Value, Direct[I]) << "entry " << I;
          KnownBits K = G.getKnownBits(E.W);
          ASSERT_TRUE((Value & K.Zero).isZero() && (~Value & K.One).isZero())
              << "entry " << I;
        }
      }
}

TEST(BitBlasterTest, FindsTheInputsThatConstraintsDefine) {
  // Fresh words: inputs x and y (4 bits), b and d (1 bit), a state s and a
  // placeholder p that no definition may read. Each case is a list of
  // constraints and the definitions expected, as the input and its value.
  WordGraph G;
  WordRef X = G.makeFresh(4), Y = G.makeFresh(4), B = G.makeFresh(1),
          D = G.makeFresh(1), S = G.makeFresh(4), P = G.makeFresh(4);
  std::deque<Node> Nodes;
  auto Make = [&](Op Kind, unsigned Width, ArrayRef<WordRef> Args) {
    Nodes.push_back(makeNode({Kind, unsigned(Args.size())}, 4));
    Nodes.back().Width = Width;
    return G.make(Nodes.back(), Args);
  };
  WordRef One = G.makeConstant(APInt(1, 1)), Zero = G.makeConstant(APInt(1, 0));
  WordRef SPlus = Make(Op::Add, 4, {S, G.makeConstant(APInt(4, 1))});
  WordRef XEqS = Make(Op::Eq, 1, {X, S}), SEqX = Make(Op::Eq, 1, {S, X});
  WordRef XEqY = Make(Op::Eq, 1, {X, Y}), YEqX1 = Make(Op::Eq, 1, {Y, SPlus});
  struct Case {
    const char *Name;
    std::vector<WordRef> Constraints;
    std::vector<std::pair<WordRef, WordRef>> Expected;
  };
  const Case Cases[] = {
      {"bit", {B}, {{B, One}}},
      {"negated bit", {G.negate(B)}, {{B, Zero}}},
      {"x = s", {XEqS}, {{X, S}}},
      {"s = x", {SEqX}, {{X, S}}},
      {"~x = s", {Make(Op::Eq, 1, {G.negate(X), S})}, {{X, G.negate(S)}}},
      {"negated x != s", {G.negate(Make(Op::Neq, 1, {X, S}))}, {{X, S}}},
      {"x != s", {Make(Op::Neq, 1, {X, S})}, {}},
      {"b iff d", {Make(Op::Iff, 1, {B, D})}, {{B, D}}},
      {"negated b xor d", {G.negate(Make(Op::Xor, 1, {B, D}))}, {{B, D}}},
      {"4-bit xnor", {Make(Op::Xnor, 4, {X, S})}, {}},
      {"conjunction",
       {Make(Op::And, 1, {XEqS, G.negate(B)})},
       {{X, S}, {B, Zero}}},
      {"negated disjunction",
       {G.negate(Make(Op::Or, 1, {G.negate(XEqS), D}))},
       {{X, S}, {D, Zero}}},
      {"disjunction", {Make(Op::Or, 1, {XEqS, B})}, {}},
      {"x in its own value",
       {Make(Op::Eq, 1, {X, Make(Op::Add, 4, {X, S})})},
       {}},
      {"placeholder", {Make(Op::Eq, 1, {X, P})}, {}},
      {"x = y then y = s + 1", {XEqY, YEqX1}, {{X, Y}}},
      {"y = s + 1 then x = y", {YEqX1, XEqY}, {{Y, SPlus}}},
      {"x twice", {XEqS, Make(Op::Eq, 1, {X, SPlus})}, {{X, S}}},
      {"state", {Make(Op::Eq, 1, {S, SPlus})}, {}},
  };
  for (const Case &C : Cases) {
    auto Found = findDefinitions(
        G, C.Constraints,
        [&](unsigned Index) {
          return is_contained({X, Y, B, D}, WordRef(Index) << 1);
        },
        [&](unsigned Index) { return WordRef(Index) << 1 != P; });
    std::vector<std::pair<WordRef, WordRef>> Got, Expected = C.Expected;
    for (const Definition &Def : Found)
      Got.push_back({Def.Fresh, Def.Value});
    llvm::sort(Got);
    llvm::sort(Expected);
    EXPECT_EQ(Got, Expected) << C.Name;
  }
}

/// The model text that checks \p C at width \p W on \p Cases through the
/// backend: inputs for the operands, and per case a bad property "the
/// operands take the case's values and the result differs from the
/// evaluator's" and another "... and the result is the evaluator's".
std::string checkingModel(const OpCase &C, unsigned W,
                          ArrayRef<Assignment> Cases) {
  Node N = makeNode(C, W);
  std::string Text;
  unsigned Id = 0;
  std::map<unsigned, unsigned> Sorts;
  auto Line = [&](const std::string &Rest) {
    Text += std::to_string(++Id) + " " + Rest + "\n";
    return Id;
  };
  auto Sort = [&](unsigned Width) {
    auto It = Sorts.find(Width);
    if (It != Sorts.end())
      return It->second;
    return Sorts[Width] = Line("sort bitvec " + std::to_string(Width));
  };
  auto S = [&](unsigned Width) { return std::to_string(Sort(Width)) + " "; };
  auto Const = [&](const APInt &V) {
    SmallString<130> Digits;
    V.toString(Digits, 2, /*Signed=*/false);
    std::string Padded(V.getBitWidth() - Digits.size(), '0');
    return Line("const " + S(V.getBitWidth()) + Padded + Digits.c_str());
  };
  std::vector<unsigned> Inputs;
  for (unsigned I = 0; I != C.NumArgs; ++I)
    Inputs.push_back(Line("input " + S(argWidth(C, I, W))));
  std::string Result = getOpName(C.Kind).str() + " " + S(N.Width);
  for (unsigned I : Inputs)
    Result += std::to_string(I) + " ";
  Result += indexText(N);
  unsigned R = Line(Result);
  for (const Assignment &A : Cases) {
    unsigned Given = 0;
    for (unsigned I = 0; I != C.NumArgs; ++I) {
      unsigned Eq = Line("eq " + S(1) + std::to_string(Inputs[I]) + " " +
                         std::to_string(Const(A[I])));
      Given = Given ? Line("and " + S(1) + std::to_string(Given) + " " +
                           std::to_string(Eq))
                    : Eq;
    }
    unsigned Same = Line("eq " + S(1) + std::to_string(R) + " " +
                         std::to_string(Const(evaluateOperator(N, A))));
    for (int Sign : {-1, 1}) {
      unsigned Bad = Line("and " + S(1) + std::to_string(Given) + " " +
                          std::to_string(Sign * int(Same)));
      Line("bad " + std::to_string(Bad));
    }
  }
  return Text;
}

TEST(BitBlasterTest, TheClausesAgreeWithTheEvaluator) {
  for (const OpCase &C : Operators)
    for (unsigned W : {1, 3, 65}) {
      if (isBoolean(C.Kind) && W != 1)
        continue;
      std::vector<Assignment> Cases = edgeAssignments(C, W);
      std::string Text = checkingModel(C, W, Cases);
      Expected<Model> M = parseModel(Text);
      ASSERT_TRUE(bool(M)) << toString(M.takeError()) << "\n" << Text;
      Expected<std::unique_ptr<Backend>> B =
          createSatBackend(*M, Start::Free, EngineOptions());
      ASSERT_TRUE(bool(B)) << toString(B.takeError());
      Backend &Sat = **B;
      ASSERT_FALSE(bool(Sat.addFrame()));
      for (size_t I = 0; I != Cases.size(); ++I) {
        // The case's operands give no result other than the evaluator's...
        Lit Differs = cantFail(Sat.getBad(0, 2 * I));
        EXPECT_EQ(cantFail(Sat.solve({Differs})), SolveResult::Unsat)
            << describe(C, Cases[I]);
        // ... but do give the evaluator's, and are read back.
        Lit Agrees = cantFail(Sat.getBad(0, 2 * I + 1));
        ASSERT_EQ(cantFail(Sat.solve({Agrees})), SolveResult::Sat)
            << describe(C, Cases[I]);
        EXPECT_TRUE(cantFail(Sat.getValue(Agrees)));
        for (unsigned J = 0; J != C.NumArgs; ++J)
          EXPECT_EQ(cantFail(Sat.getValue(0, M->Inputs[J])), Cases[I][J])
              << describe(C, Cases[I]);
      }
    }
}

} // namespace
