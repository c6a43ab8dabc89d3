//===- WordsTest.cpp - The word graph against the evaluator ---------------===//
///
/// \file
/// The word-level folding and identities are compared with the concrete
/// evaluator on operands that are fresh words, their negations and
/// constants, as are the rewrites (the choice between a sum and its operand
/// moved into the sum, products and quotients by constants, slices through
/// concatenations, extensions, bitwise operators and choices, nested
/// choices, concatenations cut) on edge values, the known
/// bits of every word, and the definitions found in
/// constraints.
///
//===----------------------------------------------------------------------===//

#include "OperatorCases.h"
#include "Sat/Definitions.h"

using namespace llvm;
using namespace norvex::btor2;
using namespace norvex::mc;

namespace {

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

TEST(WordsTest, WordFoldingAgreesWithTheEvaluator) {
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

TEST(WordsTest, ChoicesMovedIntoSumsAgreeWithTheEvaluator) {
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

TEST(WordsTest, RewritesAgreeWithTheEvaluatorOnEdgeValues) {
  // Each case makes a word from fresh x and y (W bits), c (1 bit) and
  // constants, and says what the rewrite makes of it: no word of its
  // operator at the root, or the same word as a second expression. Every
  // result is evaluated on the edge values of x and y (and 2, 3 and a
  // power of two) and both values of c against the operator applied to its
  // operands' values.
  for (unsigned W : {1u, 2u, 4u, 8u, 65u, 129u}) {
    WordGraph G;
    std::deque<Node> Nodes;
    auto Make = [&](Op Kind, unsigned Width, ArrayRef<WordRef> Args,
                    unsigned Upper = 0, unsigned Lower = 0) {
      Nodes.push_back(makeNode({Kind, unsigned(Args.size())}, W));
      Nodes.back().Width = Width;
      Nodes.back().Upper = Upper;
      Nodes.back().Lower = Lower;
      return std::make_pair(&Nodes.back(), G.make(Nodes.back(), Args));
    };
    auto Word = [&](Op Kind, unsigned Width, ArrayRef<WordRef> Args,
                    unsigned Upper = 0, unsigned Lower = 0) {
      return Make(Kind, Width, Args, Upper, Lower).second;
    };
    WordRef X = G.makeFresh(W), Y = G.makeFresh(W), C = G.makeFresh(1);
    auto K = [&](const APInt &V) { return G.makeConstant(V); };
    WordRef Zero = K(APInt::getZero(W)), One = K(APInt(W, 1)),
            Ones = K(APInt::getAllOnes(W)),
            Pow = K(APInt::getOneBitSet(W, W / 2)), Three = K(APInt(W, 3)),
            Five = K(APInt(W, 5));
    WordRef XY = Word(Op::Concat, 2 * W, {X, Y});
    WordRef Ux = Word(Op::Uext, 2 * W, {X}), Sx = Word(Op::Sext, 2 * W, {X});
    WordRef IteXY = Word(Op::Ite, W, {C, X, Y});
    WordRef X3 = Word(Op::Mul, W, {X, Three}),
            XP3 = Word(Op::Add, W, {X, Three});
    struct Case {
      const char *Name;
      Op Kind;
      unsigned Width;
      std::vector<WordRef> Args;
      unsigned Upper = 0, Lower = 0;
      /// The word expected, or 0 for any word not of Kind at the root.
      WordRef Same = 0;
    };
    unsigned Hi = 2 * W - 1, L = W > 1 ? 1 : 0;
    WordRef InnerSlice = Word(Op::Slice, W - L, {X3}, W - 1, L);
    const Case Cases[] = {
        {"x * 2^k", Op::Mul, W, {X, Pow}},
        {"2^k * x", Op::Mul, W, {Pow, X}},
        {"x * ones", Op::Mul, W, {X, Ones}},
        {"(x * 3) * 5",
         Op::Mul,
         W,
         {X3, Five},
         0,
         0,
         Word(Op::Mul, W, {X, K(APInt(W, 15))})},
        {"5 * (x * 3)",
         Op::Mul,
         W,
         {Five, X3},
         0,
         0,
         Word(Op::Mul, W, {X, K(APInt(W, 15))})},
        {"x udiv 2^k", Op::Udiv, W, {X, Pow}},
        {"x udiv 0", Op::Udiv, W, {X, Zero}, 0, 0, Ones},
        {"x udiv 1", Op::Udiv, W, {X, One}, 0, 0, X},
        {"0 udiv x", Op::Udiv, W, {Zero, X}},
        {"x udiv x", Op::Udiv, W, {X, X}},
        {"x sdiv 0", Op::Sdiv, W, {X, Zero}},
        {"x sdiv 1", Op::Sdiv, W, {X, One}, 0, 0, X},
        {"x sdiv ones", Op::Sdiv, W, {X, Ones}},
        {"0 sdiv x", Op::Sdiv, W, {Zero, X}},
        {"x sdiv x", Op::Sdiv, W, {X, X}},
        {"x urem 2^k", Op::Urem, W, {X, Pow}},
        {"x urem 0", Op::Urem, W, {X, Zero}, 0, 0, X},
        {"x urem 1", Op::Urem, W, {X, One}, 0, 0, Zero},
        {"0 urem x", Op::Urem, W, {Zero, X}, 0, 0, Zero},
        {"x urem x", Op::Urem, W, {X, X}, 0, 0, Zero},
        {"x srem 0", Op::Srem, W, {X, Zero}, 0, 0, X},
        {"x srem 1", Op::Srem, W, {X, One}, 0, 0, Zero},
        {"x srem ones", Op::Srem, W, {X, Ones}, 0, 0, Zero},
        {"0 srem x", Op::Srem, W, {Zero, X}, 0, 0, Zero},
        {"x srem x", Op::Srem, W, {X, X}, 0, 0, Zero},
        {"x smod 0", Op::Smod, W, {X, Zero}, 0, 0, X},
        {"x smod 1", Op::Smod, W, {X, One}, 0, 0, Zero},
        {"x smod ones", Op::Smod, W, {X, Ones}, 0, 0, Zero},
        {"0 smod x", Op::Smod, W, {Zero, X}, 0, 0, Zero},
        {"x smod x", Op::Smod, W, {X, X}, 0, 0, Zero},
        {"x << 2^k", Op::Sll, W, {X, Pow}},
        {"x >> 2^k", Op::Srl, W, {X, Pow}},
        {"x >>s 2^k", Op::Sra, W, {X, Pow}},
        {"x << ones", Op::Sll, W, {X, Ones}},
        {"x >> ones", Op::Srl, W, {X, Ones}},
        {"x >>s ones", Op::Sra, W, {X, Ones}},
        {"x << 0", Op::Sll, W, {X, Zero}, 0, 0, X},
        {"x * 2^k is x << k",
         Op::Mul,
         W,
         {X, Pow},
         0,
         0,
         Word(Op::Sll, W, {X, K(APInt(W, W / 2))})},
        {"x udiv 2^k is x >> k",
         Op::Udiv,
         W,
         {X, Pow},
         0,
         0,
         Word(Op::Srl, W, {X, K(APInt(W, W / 2))})},
        {"inc x", Op::Inc, W, {X}, 0, 0, Word(Op::Add, W, {X, One})},
        {"dec x", Op::Dec, W, {X}, 0, 0, Word(Op::Add, W, {X, Ones})},
        {"x - 3", Op::Sub, W, {X, Three}},
        {"(x + 3) + 5",
         Op::Add,
         W,
         {XP3, Five},
         0,
         0,
         Word(Op::Add, W, {X, K(APInt(W, 8))})},
        {"5 + (3 + x)",
         Op::Add,
         W,
         {Five, Word(Op::Add, W, {Three, X})},
         0,
         0,
         Word(Op::Add, W, {X, K(APInt(W, 8))})},
        {"(x + 3) - 5",
         Op::Sub,
         W,
         {XP3, Five},
         0,
         0,
         Word(Op::Add, W, {X, K(-APInt(W, 2))})},
        {"ite(~c, x, y)",
         Op::Ite,
         W,
         {G.negate(C), X, Y},
         0,
         0,
         Word(Op::Ite, W, {C, Y, X})},
        {"ite(c, ite(c, x, y), y * 3)",
         Op::Ite,
         W,
         {C, IteXY, Word(Op::Mul, W, {Y, Three})},
         0,
         0,
         Word(Op::Ite, W, {C, X, Word(Op::Mul, W, {Y, Three})})},
        {"ite(c, y * 3, ite(c, x, y))",
         Op::Ite,
         W,
         {C, Word(Op::Mul, W, {Y, Three}), IteXY},
         0,
         0,
         Word(Op::Ite, W, {C, Word(Op::Mul, W, {Y, Three}), Y})},
        {"ite(c, ite(~c, x, y), x)",
         Op::Ite,
         W,
         {C, Word(Op::Ite, W, {G.negate(C), X, Y}), X},
         0,
         0,
         Word(Op::Ite, W, {C, Y, X})},
        {"low half of x.y", Op::Slice, W, {XY}, W - 1, 0, Y},
        {"high half of x.y", Op::Slice, W, {XY}, Hi, W, X},
        {"middle of x.y", Op::Slice, 2, {XY}, W, W - 1},
        {"slice of a slice",
         Op::Slice,
         1,
         {InnerSlice},
         W - 1 - L,
         W - 1 - L,
         Word(Op::Slice, 1, {X3}, W - 1, W - 1)},
        {"slice of ~x",
         Op::Slice,
         1,
         {G.negate(X)},
         W - 1,
         W - 1,
         G.negate(Word(Op::Slice, 1, {X}, W - 1, W - 1))},
        {"low half of uext", Op::Slice, W, {Ux}, W - 1, 0, X},
        {"high half of uext", Op::Slice, W, {Ux}, Hi, W, K(APInt::getZero(W))},
        {"middle of uext", Op::Slice, 2, {Ux}, W, W - 1},
        {"high half of sext", Op::Slice, W, {Sx}, Hi, W},
        {"middle of sext", Op::Slice, W + 1, {Sx}, W, 0},
        {"uext of uext",
         Op::Uext,
         3 * W,
         {Ux},
         0,
         0,
         Word(Op::Uext, 3 * W, {X})},
        {"sext of sext",
         Op::Sext,
         3 * W,
         {Sx},
         0,
         0,
         Word(Op::Sext, 3 * W, {X})},
        {"sext of uext",
         Op::Sext,
         3 * W,
         {Ux},
         0,
         0,
         Word(Op::Uext, 3 * W, {X})},
    };
    struct Made {
      const Case *C;
      const Node *N;
      WordRef Result;
    };
    std::vector<Made> Words;
    for (const Case &Cs : Cases) {
      auto [N, Result] = Make(Cs.Kind, Cs.Width, Cs.Args, Cs.Upper, Cs.Lower);
      Words.push_back({&Cs, N, Result});
      EXPECT_EQ(G.getWidth(Result), Cs.Width) << Cs.Name << " at " << W;
      const Node *Root = G.getOperator(WordGraph::getIndex(Result));
      if (Cs.Same) {
        EXPECT_EQ(Result, Cs.Same) << Cs.Name << " at " << W;
      } else if (Root) {
        EXPECT_NE(Root->Kind, Cs.Kind) << Cs.Name << " at " << W;
      }
    }
    std::vector<APInt> Values = edgeValues(W);
    Values.insert(Values.end(),
                  {APInt(W, 2), APInt(W, 3), APInt::getOneBitSet(W, W / 2)});
    for (const APInt &XV : Values)
      for (const APInt &YV : Values)
        for (uint64_t CV : {0, 1}) {
          std::map<unsigned, APInt> Fresh = {
              {WordGraph::getIndex(X), XV},
              {WordGraph::getIndex(Y), YV},
              {WordGraph::getIndex(C), APInt(1, CV)}};
          for (const Made &M : Words) {
            Assignment Args;
            for (WordRef A : M.C->Args)
              Args.push_back(evaluateWord(G, A, Fresh));
            ASSERT_EQ(evaluateWord(G, M.Result, Fresh),
                      evaluateOperator(*M.N, Args))
                << M.C->Name << " at " << W << ": "
                << describe({M.C->Kind, unsigned(Args.size())}, Args);
          }
        }
  }
}

TEST(WordsTest, ConcatenationsSplitAgainstTheEvaluator) {
  // At every width from 1 to 129: bitwise operators, choices and
  // comparisons with a concatenation x.y among their operands are cut where
  // x and y meet, slices go through bitwise operators and through choices
  // whose arms are not choices, and a word computed whole is the word
  // computed part by part. Each result is evaluated against the operator
  // on its operands' values, and each case says what its root becomes.
  for (unsigned W = 1; W <= 129; ++W) {
    WordGraph::Options Split;
    Split.SplitConcats = true;
    WordGraph G(Split);
    std::deque<Node> Nodes;
    auto Make = [&](Op Kind, unsigned Width, ArrayRef<WordRef> Args,
                    unsigned Upper = 0, unsigned Lower = 0) {
      Nodes.push_back(makeNode({Kind, unsigned(Args.size())}, Width));
      Nodes.back().Width = Width;
      Nodes.back().Upper = Upper;
      Nodes.back().Lower = Lower;
      return std::make_pair(&Nodes.back(), G.make(Nodes.back(), Args));
    };
    auto Word = [&](Op Kind, unsigned Width, ArrayRef<WordRef> Args,
                    unsigned Upper = 0, unsigned Lower = 0) {
      return Make(Kind, Width, Args, Upper, Lower).second;
    };
    unsigned Hi = 2 * W - 1;
    WordRef X = G.makeFresh(W), Y = G.makeFresh(W), Z = G.makeFresh(2 * W),
            C = G.makeFresh(1);
    WordRef XY = Word(Op::Concat, 2 * W, {X, Y});
    auto High = [&](WordRef V) { return Word(Op::Slice, W, {V}, Hi, W); };
    auto Low = [&](WordRef V) { return Word(Op::Slice, W, {V}, W - 1, 0); };
    auto Parts = [&](Op Kind, WordRef A, WordRef B) {
      return Word(
          Op::Concat, 2 * W,
          {Word(Kind, W, {High(A), High(B)}), Word(Kind, W, {Low(A), Low(B)})});
    };
    WordRef XorXYZ = Word(Op::Xor, 2 * W, {XY, Z});
    WordRef Z3 = Word(Op::Mul, 2 * W, {Z, G.makeConstant(APInt(2 * W, 3))});
    WordRef Tree =
        Word(Op::Ite, 2 * W, {C, Word(Op::Ite, 2 * W, {C, Z, XY}), Z});
    struct Case {
      const char *Name;
      Op Kind;
      unsigned Width;
      std::vector<WordRef> Args;
      unsigned Upper = 0, Lower = 0;
      /// The kind of the result's root, or Op::Input for a fresh word.
      Op Root;
      /// The word expected, or 0 for any.
      WordRef Same = 0;
    };
    const Case Cases[] = {
        {"x.y xor z",
         Op::Xor,
         2 * W,
         {XY, Z},
         0,
         0,
         Op::Concat,
         Parts(Op::Xor, XY, Z)},
        {"z and x.y",
         Op::And,
         2 * W,
         {Z, XY},
         0,
         0,
         Op::Concat,
         Parts(Op::And, XY, Z)},
        {"z or ~(x.y)",
         Op::Or,
         2 * W,
         {Z, G.negate(XY)},
         0,
         0,
         Op::Concat,
         Parts(Op::Or, G.negate(XY), Z)},
        {"x.y nand z", Op::Nand, 2 * W, {XY, Z}, 0, 0, Op::Concat},
        {"x.y nor z", Op::Nor, 2 * W, {XY, Z}, 0, 0, Op::Concat},
        {"x.y xnor z", Op::Xnor, 2 * W, {XY, Z}, 0, 0, Op::Concat},
        {"ite(c, z, x.y)", Op::Ite, 2 * W, {C, Z, XY}, 0, 0, Op::Concat},
        {"x.y = z", Op::Eq, 1, {XY, Z}, 0, 0, Op::And},
        {"z != x.y", Op::Neq, 1, {Z, XY}, 0, 0, Op::Or},
        {"high half of x.y xor z",
         Op::Slice,
         W,
         {XorXYZ},
         Hi,
         W,
         Op::Xor,
         Word(Op::Xor, W, {X, High(Z)})},
        {"low bit of z and y.x",
         Op::Slice,
         1,
         {Word(Op::And, 2 * W, {Z, Word(Op::Concat, 2 * W, {Y, X})})},
         0,
         0,
         Op::And},
        {"slice of ite(c, z, x.y xor z)",
         Op::Slice,
         W,
         {Word(Op::Ite, 2 * W, {C, Z, XorXYZ})},
         Hi,
         W,
         Op::Ite,
         Word(Op::Ite, W, {C, High(Z), Word(Op::Xor, W, {X, High(Z)})})},
        {"slice of ite(c, z, z * 3)",
         Op::Slice,
         W,
         {Word(Op::Ite, 2 * W, {C, Z, Z3})},
         Hi,
         W,
         Op::Ite,
         Word(Op::Ite, W, {C, High(Z), High(Z3)})},
        {"slice of a tree of choices",
         Op::Slice,
         W,
         {Tree},
         W - 1,
         0,
         Op::Slice},
        {"the whole xor is the parts' xor",
         Op::Eq,
         1,
         {XorXYZ, Word(Op::Concat, 2 * W,
                       {Word(Op::Xor, W, {X, High(Z)}),
                        Word(Op::Xor, W, {Y, Low(Z)})})},
         0,
         0,
         Op::Const,
         G.makeConstant(APInt(1, 1))},
    };
    struct Made {
      const Case *C;
      const Node *N;
      WordRef Result;
    };
    std::vector<Made> Words;
    for (const Case &Cs : Cases) {
      auto [N, Result] = Make(Cs.Kind, Cs.Width, Cs.Args, Cs.Upper, Cs.Lower);
      Words.push_back({&Cs, N, Result});
      EXPECT_EQ(G.getWidth(Result), Cs.Width) << Cs.Name << " at " << W;
      if (Cs.Same) {
        EXPECT_EQ(Result, Cs.Same) << Cs.Name << " at " << W;
      }
      const Node *Root = G.getOperator(WordGraph::getIndex(Result));
      if (Cs.Root != Op::Const) {
        EXPECT_EQ(Root ? Root->Kind : Op::Input, Cs.Root)
            << Cs.Name << " at " << W;
      }
    }
    std::vector<APInt> Values = edgeValues(W), Wide = edgeValues(2 * W);
    Values.push_back(APInt(W, 2));
    Wide.push_back(APInt::getSplat(2 * W, APInt(2, 1)));
    for (const APInt &XV : Values)
      for (const APInt &YV : Values)
        for (const APInt &ZV : Wide)
          for (uint64_t CV : {0, 1}) {
            std::map<unsigned, APInt> Fresh = {
                {WordGraph::getIndex(X), XV},
                {WordGraph::getIndex(Y), YV},
                {WordGraph::getIndex(Z), ZV},
                {WordGraph::getIndex(C), APInt(1, CV)}};
            for (const Made &M : Words) {
              Assignment Args;
              for (WordRef A : M.C->Args)
                Args.push_back(evaluateWord(G, A, Fresh));
              ASSERT_EQ(evaluateWord(G, M.Result, Fresh),
                        evaluateOperator(*M.N, Args))
                  << M.C->Name << " at " << W << ": "
                  << describe({M.C->Kind, unsigned(Args.size())}, Args);
            }
          }
  }
}

TEST(WordsTest, KnownBitsHoldOnEveryValue) {
  // Nested words over fresh x and y (3 bits) and c (1 bit), drawn with a
  // fixed seed from the operators that have rules for known bits, with
  // constants and negations mixed in. On every value of x, y and c, each
  // word's value in the graph, where known bits may have folded it to a
  // constant, equals its expression's value computed directly, its known
  // bits hold, and it is within its bounds. Concatenations are cut, so
  // that the words they make are checked too.
  WordGraph::Options Split;
  Split.SplitConcats = true;
  WordGraph G(Split);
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
  const Op WideOps[] = {Op::And, Op::Or,  Op::Xor, Op::Nand, Op::Nor, Op::Xnor,
                        Op::Add, Op::Sub, Op::Sll, Op::Srl,  Op::Sra, Op::Inc,
                        Op::Dec, Op::Neg, Op::Ite, Op::Mul,  Op::Urem};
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
          ASSERT_TRUE(G.getMinValue(E.W).ule(Value) &&
                      Value.ule(G.getMaxValue(E.W)))
              << "entry " << I;
        }
      }
}

TEST(WordsTest, BoundsFollowSumsSlicesAndChoices) {
  // An accumulator of 40 bits that adds a 32-bit word at each of eight
  // steps, or restarts from 0, stays below 2^35, so its top bit folds to 0;
  // a word of at most 8 still takes 7 in its low three bits.
  auto MakeNode = [](Op Kind, unsigned NumArgs, unsigned Width,
                     unsigned Upper = 0, unsigned Lower = 0) {
    Node N = makeNode({Kind, NumArgs}, Width);
    N.Width = Width;
    N.Upper = Upper;
    N.Lower = Lower;
    return N;
  };
  WordGraph G;
  Node Uext = MakeNode(Op::Uext, 1, 40), Add = MakeNode(Op::Add, 2, 40),
       Ite = MakeNode(Op::Ite, 3, 40), Top = MakeNode(Op::Slice, 1, 1, 39, 39);
  WordRef Acc = G.makeConstant(APInt(40, 0));
  for (unsigned Step = 0; Step != 8; ++Step) {
    WordRef Sum = G.make(Add, {Acc, G.make(Uext, {G.makeFresh(32)})});
    Acc = G.make(Ite, {G.makeFresh(1), G.makeConstant(APInt(40, 0)), Sum});
  }
  EXPECT_EQ(G.getMaxValue(Acc), APInt(40, 8 * 0xffffffffull));
  WordRef Bit = G.make(Top, {Acc});
  ASSERT_TRUE(G.isConstant(Bit));
  EXPECT_TRUE(G.getValue(Bit).isZero());

  Node Wide = MakeNode(Op::Uext, 1, 4), Sum = MakeNode(Op::Add, 2, 4),
       Low = MakeNode(Op::Slice, 1, 3, 2, 0);
  WordRef C = G.makeFresh(1);
  WordRef Eight = G.make(Sum, {G.make(Wide, {C}), G.makeConstant(APInt(4, 7))});
  EXPECT_EQ(G.getMaxValue(Eight), APInt(4, 8));
  WordRef Bits = G.make(Low, {Eight});
  EXPECT_FALSE(G.isConstant(Bits));
  EXPECT_EQ(G.getMaxValue(Bits), APInt(3, 7));
  for (uint64_t CV : {0, 1})
    EXPECT_EQ(evaluateWord(G, Bits, {{WordGraph::getIndex(C), APInt(1, CV)}}),
              APInt(3, CV ? 0 : 7));
}

TEST(WordsTest, RangesDecideComparisonsAgainstTheEvaluator) {
  // At every width from 1 to 129: words whose unsigned ranges the graph
  // follows (a zero-extended half-width word f, f + d, (f | 1) - 1 through
  // a sum that wraps on every value, a choice of f and a constant, a counter
  // that adds one or restarts over four steps, a concatenation, a slice, a
  // sign extension) compared by every comparison with each other and with
  // constants at and beside their bounds. On assignments of the fresh
  // words at their edges, every word lies within its bounds and its known
  // bits, and every comparison, folded or not, has the evaluator's value.
  // The cases that the ranges settle must fold.
  const Op Comparisons[] = {Op::Eq,   Op::Neq, Op::Ult,  Op::Ulte, Op::Ugt,
                            Op::Ugte, Op::Slt, Op::Slte, Op::Sgt,  Op::Sgte};
  for (unsigned W = 1; W <= 129; ++W) {
    WordGraph G;
    std::deque<Node> Nodes;
    auto Make = [&](Op Kind, unsigned Width, ArrayRef<WordRef> Args,
                    unsigned Upper = 0, unsigned Lower = 0) {
      Nodes.push_back(makeNode({Kind, unsigned(Args.size())}, Width));
      Nodes.back().Width = Width;
      Nodes.back().Upper = Upper;
      Nodes.back().Lower = Lower;
      return G.make(Nodes.back(), Args);
    };
    auto K = [&](const APInt &V) { return G.makeConstant(V); };
    auto Num = [&](uint64_t V) { return APInt(64, V).zextOrTrunc(W); };
    unsigned Half = std::max(1u, W / 2);
    WordRef F = G.makeFresh(Half), C = G.makeFresh(1);
    std::vector<WordRef> Restarts;
    for (unsigned I = 0; I != 4; ++I)
      Restarts.push_back(G.makeFresh(1));
    WordRef Small = Make(Op::Uext, W, {F});
    APInt D = APInt::getOneBitSet(W, W - 1).lshr(1);
    std::vector<WordRef> Ranged = {
        Small,
        Make(Op::Add, W, {Small, K(D)}),
        Make(Op::Add, W,
             {Make(Op::Or, W, {Small, K(Num(1))}), K(APInt::getAllOnes(W))}),
        Make(Op::Ite, W, {C, K(Num(3)), Small}),
    };
    WordRef Count = K(APInt::getZero(W));
    for (WordRef R : Restarts)
      Count =
          Make(Op::Ite, W,
               {R, K(APInt::getZero(W)), Make(Op::Add, W, {Count, K(Num(1))})});
    Ranged.push_back(Count);
    if (W >= 2) {
      unsigned Low = W / 2, High = W - Low;
      WordRef Top = Make(Op::Slice, High, {Ranged[1]}, W - 1, W - High);
      Ranged.push_back(Make(Op::Concat, W,
                            {Top, Make(Op::Slice, Low, {Count}, Low - 1, 0)}));
      Ranged.push_back(
          Make(Op::Sext, W, {Make(Op::Slice, W - 1, {Ranged[1]}, W - 2, 0)}));
    }
    std::vector<WordRef> Others = Ranged;
    for (WordRef R : Ranged)
      for (const APInt &Bound : {G.getMinValue(R), G.getMaxValue(R)})
        for (int Delta : {-1, 1})
          Others.push_back(K(Bound + APInt(W, Delta, /*isSigned=*/true)));
    for (const APInt &V : edgeValues(W))
      Others.push_back(K(V));

    struct Made {
      const Node *N;
      WordRef A, B, Result;
    };
    std::vector<Made> Compared;
    for (Op Kind : Comparisons)
      for (WordRef A : Ranged)
        for (WordRef B : Others) {
          WordRef Result = Make(Kind, 1, {A, B});
          Compared.push_back({&Nodes.back(), A, B, Result});
        }

    // What the ranges must settle: the counter is at most 4, f + d is at
    // least d, f is below 2^Half, and f + d is above f when d is above f's
    // bound.
    auto Folds = [&](Op Kind, WordRef A, WordRef B, bool Value) {
      WordRef R = Make(Kind, 1, {A, B});
      ASSERT_TRUE(G.isConstant(R))
          << getOpName(Kind).str() << " at width " << W;
      EXPECT_EQ(G.getValue(R).isOne(), Value)
          << getOpName(Kind).str() << " at width " << W;
    };
    if (W >= 4) {
      Folds(Op::Eq, Count, K(Num(5)), false);
      Folds(Op::Ult, Count, K(Num(5)), true);
      Folds(Op::Ugte, Ranged[1], K(D), true);
      Folds(Op::Ugt, K(APInt::getOneBitSet(W, Half)), Small, true);
      Folds(Op::Neq, Count, K(Num(9)), true);
      Folds(Op::Slte, Count, K(Num(4)), true);
      Folds(Op::Sgt, Count, K(APInt::getAllOnes(W)), true);
      Folds(Op::Ult, Small, Ranged[1], true);
      Folds(Op::Slt, Ranged.back(), Small, true);
      EXPECT_EQ(G.getMaxValue(Ranged[2]) + 2, APInt::getOneBitSet(W, Half))
          << W;
    }

    std::vector<APInt> FValues = edgeValues(Half);
    FValues.push_back(APInt(Half, 2));
    std::vector<APInt> Values(G.getNumWords());
    // The choice's condition in bit 0, the counter's restarts above it.
    for (const APInt &FV : FValues)
      for (unsigned Bits : {0, 1, 2, 5, 10, 21, 30, 31}) {
        for (unsigned I = 0, E = G.getNumWords(); I != E; ++I) {
          WordRef Word = WordRef(I) << 1;
          if (G.isConstant(Word)) {
            Values[I] = G.getValue(Word);
          } else if (const Node *N = G.getOperator(I)) {
            Assignment Args;
            for (WordRef A : G.getArgs(I)) {
              const APInt &V = Values[WordGraph::getIndex(A)];
              Args.push_back(WordGraph::isNegated(A) ? ~V : V);
            }
            Values[I] = evaluateOperator(*N, Args);
          } else if (I == WordGraph::getIndex(F)) {
            Values[I] = FV;
          } else if (I == WordGraph::getIndex(C)) {
            Values[I] = APInt(1, Bits & 1);
          } else {
            unsigned Which = find(Restarts, Word) - Restarts.begin();
            Values[I] = APInt(1, (Bits >> (Which + 1)) & 1);
          }
          KnownBits Known = G.getKnownBits(Word);
          ASSERT_TRUE(G.getMinValue(Word).ule(Values[I]) &&
                      Values[I].ule(G.getMaxValue(Word)) &&
                      (Values[I] & Known.Zero).isZero() &&
                      (~Values[I] & Known.One).isZero())
              << "word " << I << " at width " << W;
        }
        auto ValueOf = [&](WordRef A) {
          const APInt &V = Values[WordGraph::getIndex(A)];
          return WordGraph::isNegated(A) ? ~V : V;
        };
        for (const Made &M : Compared) {
          Assignment Args = {ValueOf(M.A), ValueOf(M.B)};
          ASSERT_EQ(ValueOf(M.Result), evaluateOperator(*M.N, Args))
              << describe({M.N->Kind, 2}, Args) << " at width " << W;
        }
      }
  }
}

TEST(WordsTest, FindsTheInputsThatConstraintsDefine) {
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
      {"b != d", {Make(Op::Neq, 1, {B, D})}, {{B, G.negate(D)}}},
      {"b xor d", {Make(Op::Xor, 1, {B, D})}, {{B, G.negate(D)}}},
      {"negated b iff d",
       {G.negate(Make(Op::Iff, 1, {B, D}))},
       {{B, G.negate(D)}}},
      {"~b != d", {Make(Op::Neq, 1, {G.negate(B), D})}, {{B, D}}},
      {"(x = s) != b", {Make(Op::Neq, 1, {XEqS, B})}, {{B, G.negate(XEqS)}}},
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

} // namespace
