//===- ReaderTest.cpp - The BTOR2 reader's refusals and acceptances -------===//
///
/// \file
/// parseModel on malformed models, one table row each: the error names the
/// first line that is wrong and says why. A second table holds models at
/// the edges of what is valid (CRLF line ends, constants at the limits of
/// their width), which must be read, and read right.
///
//===----------------------------------------------------------------------===//

#include "norvex/btor2/Model.h"
#include "gtest/gtest.h"
#include <string>

using namespace llvm;
using namespace norvex::btor2;

namespace {

struct Refusal {
  const char *Name;
  const char *Text;
  unsigned Line;
  const char *Message;
};

const Refusal Refusals[] = {
    {"unknown-op",
     "; a comment line counts\n"
     "1 sort bitvec 8\n"
     "2 frobnicate 1\n",
     3, "unknown operator 'frobnicate'"},
    {"few-args",
     "1 sort bitvec 8\n"
     "2 input 1 a\n"
     "3 add 1 2\n",
     3, "wrong number of arguments for 'add'"},
    {"ite-args",
     "1 sort bitvec 8\n"
     "2 sort bitvec 1\n"
     "3 input 1 a\n"
     "4 input 2 c\n"
     "5 ite 1 4 3\n",
     5, "wrong number of arguments for 'ite'"},
    {"undefined",
     "1 sort bitvec 8\n"
     "2 input 1 a\n"
     "3 and 1 2 7\n",
     3, "undefined node id 7"},
    {"negated-undefined",
     "1 sort bitvec 8\n"
     "2 input 1 a\n"
     "3 and 1 2 -9\n",
     3, "undefined node id 9"},
    {"forward",
     "1 sort bitvec 8\n"
     "2 not 1 3\n"
     "3 input 1 a\n",
     2, "undefined node id 3"},
    {"duplicate",
     "1 sort bitvec 8\n"
     "2 input 1 a\n"
     "3 input 1 b\n"
     "3 not 1 2\n",
     4, "duplicate node id 3"},
    {"add-widths",
     "1 sort bitvec 8\n"
     "2 sort bitvec 16\n"
     "3 input 1 a\n"
     "4 input 2 b\n"
     "5 add 1 3 4\n",
     5, "sort mismatch: 'add' of 8-bit and 16-bit operands"},
    {"ite-cond",
     "1 sort bitvec 8\n"
     "2 input 1 a\n"
     "3 input 1 c\n"
     "4 ite 1 3 2 2\n",
     4, "sort mismatch: 'ite' condition must be 1 bit"},
    {"slice",
     "1 sort bitvec 8\n"
     "2 sort bitvec 2\n"
     "3 input 1 a\n"
     "4 slice 2 3 8 7\n",
     4, "slice out of range"},
    {"const-long",
     "1 sort bitvec 8\n"
     "2 const 1 101010101\n",
     2, "constant '101010101' has 9 binary digits, not the sort's width 8"},
    {"const-zeros",
     "1 sort bitvec 4\n"
     "2 const 1 0000000001\n",
     2, "constant '0000000001' has 10 binary digits, not the sort's width 4"},
    {"const-short",
     "1 sort bitvec 4\n"
     "2 const 1 0001\n"
     "3 const 1 01\n",
     3, "constant '01' has 2 binary digits, not the sort's width 4"},
    {"constd-big",
     "1 sort bitvec 8\n"
     "2 constd 1 256\n",
     2, "constant '256' does not fit 8 bits"},
    {"consth-big",
     "1 sort bitvec 8\n"
     "2 consth 1 1ff\n",
     2, "constant '1ff' does not fit 8 bits"},
    {"const-digit",
     "1 sort bitvec 4\n"
     "2 const 1 0120\n",
     2, "constant has an invalid digit"},
    {"array-nested",
     "1 sort bitvec 1\n"
     "2 sort bitvec 4\n"
     "3 sort bitvec 8\n"
     "4 sort array 2 3\n"
     "5 state 4 mem\n"
     "6 input 2 i\n"
     "7 input 3 v\n"
     "8 sort array 2 4\n",
     8, "arrays of arrays are not supported"},
    {"array-sort-id",
     "1 sort bitvec 1\n"
     "2 sort bitvec 4\n"
     "3 sort bitvec 8\n"
     "4 sort array 2 3\n"
     "5 state 4 mem\n"
     "6 input 2 i\n"
     "7 input 3 v\n"
     "8 sort array 2 7\n",
     8, "expected a sort id, node 7 is 'input'"},
    {"read-bitvec",
     "1 sort bitvec 1\n"
     "2 sort bitvec 4\n"
     "3 sort bitvec 8\n"
     "4 sort array 2 3\n"
     "5 state 4 mem\n"
     "6 input 2 i\n"
     "7 input 3 v\n"
     "8 read 3 7 6\n",
     8, "sort mismatch: 'read' needs an array as its first operand"},
    {"read-index",
     "1 sort bitvec 1\n"
     "2 sort bitvec 4\n"
     "3 sort bitvec 8\n"
     "4 sort array 2 3\n"
     "5 state 4 mem\n"
     "6 input 2 i\n"
     "7 input 3 v\n"
     "8 read 3 5 7\n",
     8, "sort mismatch: 'read' needs a 4-bit index, got 8-bit"},
    {"read-result",
     "1 sort bitvec 1\n"
     "2 sort bitvec 4\n"
     "3 sort bitvec 8\n"
     "4 sort array 2 3\n"
     "5 state 4 mem\n"
     "6 input 2 i\n"
     "7 input 3 v\n"
     "8 read 2 5 6\n",
     8, "sort mismatch: 'read' gives 8 bits, not 4"},
    {"read-array-sort",
     "1 sort bitvec 1\n"
     "2 sort bitvec 4\n"
     "3 sort bitvec 8\n"
     "4 sort array 2 3\n"
     "5 state 4 mem\n"
     "6 input 2 i\n"
     "7 input 3 v\n"
     "8 read 4 5 6\n",
     8, "sort mismatch: 'read' cannot give an array"},
    {"write-element",
     "1 sort bitvec 1\n"
     "2 sort bitvec 4\n"
     "3 sort bitvec 8\n"
     "4 sort array 2 3\n"
     "5 state 4 mem\n"
     "6 input 2 i\n"
     "7 input 3 v\n"
     "8 write 4 5 6 6\n",
     8, "sort mismatch: 'write' needs a 8-bit element, got 4-bit"},
    {"write-result",
     "1 sort bitvec 1\n"
     "2 sort bitvec 4\n"
     "3 sort bitvec 8\n"
     "4 sort array 2 3\n"
     "5 state 4 mem\n"
     "6 input 2 i\n"
     "7 input 3 v\n"
     "8 sort array 2 2\n"
     "9 write 8 5 6 7\n",
     9, "sort mismatch: 'write' gives array 4 -> 8, not array 4 -> 4"},
    {"array-add",
     "1 sort bitvec 1\n"
     "2 sort bitvec 4\n"
     "3 sort bitvec 8\n"
     "4 sort array 2 3\n"
     "5 state 4 mem\n"
     "6 input 2 i\n"
     "7 input 3 v\n"
     "8 add 4 5 5\n",
     8, "sort mismatch: 'add' cannot give an array"},
    {"array-ugt",
     "1 sort bitvec 1\n"
     "2 sort bitvec 4\n"
     "3 sort bitvec 8\n"
     "4 sort array 2 3\n"
     "5 state 4 mem\n"
     "6 input 2 i\n"
     "7 input 3 v\n"
     "8 ugt 1 5 5\n",
     8, "sort mismatch: 'ugt' cannot take an array operand"},
    {"array-eq-bitvec",
     "1 sort bitvec 1\n"
     "2 sort bitvec 4\n"
     "3 sort bitvec 8\n"
     "4 sort array 2 3\n"
     "5 state 4 mem\n"
     "6 input 2 i\n"
     "7 input 3 v\n"
     "8 eq 1 5 7\n",
     8, "sort mismatch: 'eq' of array 4 -> 8 and 8-bit operands"},
    {"array-ite-sorts",
     "1 sort bitvec 1\n"
     "2 sort bitvec 4\n"
     "3 sort bitvec 8\n"
     "4 sort array 2 3\n"
     "5 state 4 mem\n"
     "6 input 2 i\n"
     "7 input 3 v\n"
     "8 sort array 3 3\n"
     "9 state 8 wide\n"
     "10 input 1 c\n"
     "11 ite 4 10 5 9\n",
     11, "sort mismatch: 'ite' of array 4 -> 8 and array 8 -> 8 operands"},
    {"array-negated",
     "1 sort bitvec 1\n"
     "2 sort bitvec 4\n"
     "3 sort bitvec 8\n"
     "4 sort array 2 3\n"
     "5 state 4 mem\n"
     "6 input 2 i\n"
     "7 input 3 v\n"
     "8 write 4 -5 6 7\n",
     8, "cannot negate array node 5"},
    {"array-init-width",
     "1 sort bitvec 1\n"
     "2 sort bitvec 4\n"
     "3 sort bitvec 8\n"
     "4 sort array 2 3\n"
     "5 state 4 mem\n"
     "6 input 2 i\n"
     "7 input 3 v\n"
     "8 init 4 5 6\n",
     8,
     "sort mismatch: 'init' of an array 4 -> 8 state to a 4-bit value in an "
     "array 4 -> 8 sort"},
    {"array-next-bitvec",
     "1 sort bitvec 1\n"
     "2 sort bitvec 4\n"
     "3 sort bitvec 8\n"
     "4 sort array 2 3\n"
     "5 state 4 mem\n"
     "6 input 2 i\n"
     "7 input 3 v\n"
     "8 next 4 5 7\n",
     8,
     "sort mismatch: 'next' of an array 4 -> 8 state to a 8-bit value in an "
     "array 4 -> 8 sort"},
    {"array-bad",
     "1 sort bitvec 1\n"
     "2 sort bitvec 4\n"
     "3 sort bitvec 8\n"
     "4 sort array 2 3\n"
     "5 state 4 mem\n"
     "6 input 2 i\n"
     "7 input 3 v\n"
     "8 bad 5\n",
     8, "sort mismatch: 'bad' needs a 1-bit operand, got an array"},
    {"array-const",
     "1 sort bitvec 1\n"
     "2 sort bitvec 4\n"
     "3 sort bitvec 8\n"
     "4 sort array 2 3\n"
     "5 state 4 mem\n"
     "6 input 2 i\n"
     "7 input 3 v\n"
     "8 zero 4\n",
     8, "sort mismatch: 'zero' cannot give an array"},
    {"two-nexts",
     "1 sort bitvec 4\n"
     "2 state 1 s\n"
     "3 next 1 2 2\n"
     "4 next 1 2 2\n",
     4, "expected one 'next' per state, state 2 has one already"},
    {"two-inits",
     "1 sort bitvec 4\n"
     "2 state 1 s\n"
     "3 zero 1\n"
     "4 init 1 2 3\n"
     "5 init 1 2 3\n",
     5, "expected one 'init' per state, state 2 has one already"},
    {"constd-below-signed",
     "1 sort bitvec 4\n"
     "2 constd 1 -8\n"
     "3 constd 1 -9\n",
     3, "constant '-9' does not fit 4 bits"},
    {"constd-above-unsigned",
     "1 sort bitvec 4\n"
     "2 constd 1 15\n"
     "3 constd 1 16\n",
     3, "constant '16' does not fit 4 bits"},
};

TEST(ReaderTest, RefusesMalformedModelsAtTheirFirstWrongLine) {
  for (const Refusal &R : Refusals) {
    SCOPED_TRACE(R.Name);
    Expected<Model> M = parseModel(R.Text);
    ASSERT_FALSE(M) << "accepted";
    unsigned Line = 0;
    std::string Message;
    handleAllErrors(M.takeError(), [&](const ParseError &E) {
      Line = E.getLine();
      Message = E.getMessage();
    });
    EXPECT_EQ(Line, R.Line);
    EXPECT_EQ(Message, R.Message);
  }
}

Model parse(StringRef Text) {
  Expected<Model> M = parseModel(Text);
  if (!M) {
    ADD_FAILURE() << toString(M.takeError());
    return Model();
  }
  return std::move(*M);
}

TEST(ReaderTest, ReadsLinesThatEndInCarriageReturns) {
  Model M = parse("1 sort bitvec 4\r\n"
                  "2 input 1 x\r\n"
                  "3 constd 1 -8\r\n"
                  "; a comment\r\n"
                  "4 sort bitvec 1\r\n"
                  "5 eq 4 2 3\r\n"
                  "6 bad 5 hit\r\n");
  ASSERT_EQ(M.Nodes.size(), 6u);
  EXPECT_EQ(M.Nodes[1].Symbol, "x");
  EXPECT_EQ(M.Nodes[2].Value, APInt(4, 8));
  EXPECT_EQ(M.Nodes[5].Symbol, "hit");
  EXPECT_EQ(M.Bads.size(), 1u);
}

TEST(ReaderTest, ReadsConstantsAtTheEdgesOfTheirWidth) {
  struct Case {
    const char *Line;
    uint64_t Value;
  } Cases[] = {
      {"2 constd 1 -8", 8}, {"2 constd 1 15", 15}, {"2 constd 1 -1", 15},
      {"2 consth 1 f", 15}, {"2 const 1 1000", 8}, {"2 constd 1 0", 0},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Line);
    Model M = parse(std::string("1 sort bitvec 4\n") + C.Line + "\n");
    ASSERT_EQ(M.Nodes.size(), 2u);
    EXPECT_EQ(M.Nodes[1].Value, APInt(4, C.Value));
  }
}

} // namespace
