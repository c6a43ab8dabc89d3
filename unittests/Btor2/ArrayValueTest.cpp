//===- ArrayValueTest.cpp - The evaluator's sparse arrays -----------------===//
///
/// \file
/// Reads, writes and equality of the evaluator's arrays: a write of the
/// default leaves no cell, and two arrays with different defaults are equal
/// only where their cells cover every index.
///
//===----------------------------------------------------------------------===//

#include "norvex/btor2/ArrayValue.h"
#include "gtest/gtest.h"
#include <utility>
#include <vector>

using namespace llvm;
using namespace norvex::btor2;

namespace {

/// An array of IndexWidth-bit indices to 4-bit elements.
ArrayValue array(unsigned IndexWidth, uint64_t Default,
                 std::vector<std::pair<uint64_t, uint64_t>> Cells = {}) {
  ArrayValue A(IndexWidth, APInt(4, Default));
  for (auto [Index, Value] : Cells)
    A.write(APInt(IndexWidth, Index), APInt(4, Value));
  return A;
}

TEST(ArrayValueTest, ReadsWhatWasWrittenAndTheDefaultElsewhere) {
  ArrayValue A = array(32, 7, {{5, 1}, {0xffffffff, 2}, {5, 3}});
  EXPECT_EQ(A.read(APInt(32, 5)), 3u);
  EXPECT_EQ(A.read(APInt(32, 0xffffffff)), 2u);
  EXPECT_EQ(A.read(APInt(32, 6)), 7u);
  EXPECT_EQ(A.getCells().size(), 2u);
}

TEST(ArrayValueTest, WritingTheDefaultLeavesNoCell) {
  ArrayValue A = array(8, 7, {{5, 1}, {5, 7}});
  EXPECT_TRUE(A.getCells().empty());
  EXPECT_EQ(A, array(8, 7));
}

TEST(ArrayValueTest, Equality) {
  struct Case {
    const char *Name;
    ArrayValue A, B;
    bool Equal;
  } Cases[] = {
      {"same default and cells", array(8, 1, {{3, 2}}), array(8, 1, {{3, 2}}),
       true},
      {"a cell differs", array(8, 1, {{3, 2}}), array(8, 1, {{3, 4}}), false},
      {"cells at other indices", array(8, 1, {{3, 2}}), array(8, 1, {{4, 2}}),
       false},
      {"defaults differ, wide index", array(64, 1), array(64, 2), false},
      {"defaults differ, every index written", array(1, 1, {{0, 5}, {1, 6}}),
       array(1, 2, {{0, 5}, {1, 6}}), true},
      {"defaults differ, the cells of one cover the other's default",
       array(1, 1, {{0, 2}, {1, 2}}), array(1, 2), true},
      {"defaults differ, one index left to each default",
       array(2, 1, {{0, 2}, {1, 2}, {2, 2}}), array(2, 2), false},
      {"index widths differ", array(2, 1), array(3, 1), false},
  };
  for (const Case &C : Cases) {
    EXPECT_EQ(C.A == C.B, C.Equal) << C.Name;
    EXPECT_EQ(C.B == C.A, C.Equal) << C.Name << " (swapped)";
    EXPECT_EQ(C.A != C.B, !C.Equal) << C.Name;
  }
}

} // namespace
