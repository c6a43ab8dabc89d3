//===- VcdTest.cpp - The VCD writer on signals of every kind --------------===//
///
/// \file
/// The hierarchy read from names, and the exact file written for the cells
/// of an array inside a scope, named as the text trace names them, and for
/// enough signals for two-character identifier codes. GTKWave's own reading
/// of the files is tested by test/btor2-bmc/vcd-*.test.
///
//===----------------------------------------------------------------------===//

#include "norvex/mc/Vcd.h"
#include "llvm/ADT/StringExtras.h"
#include "gtest/gtest.h"
#include <set>
#include <string>
#include <vector>

using namespace llvm;
using namespace norvex::mc;

namespace {

struct HierarchyCase {
  const char *Name;
  std::vector<std::string> Parts;
};

const HierarchyCase HierarchyCases[] = {
    {"cpu.alu.acc", {"cpu", "alu", "acc"}},
    {"\\cpu.pc", {"cpu", "pc"}},
    {"\\", {"\\"}},
    {"$auto$opt_dff.cc:12$3", {"$auto$opt_dff.cc:12$3"}},
    {"\\$paramod.x", {"$paramod.x"}},
    {"odd..name", {"odd..name"}},
    {".lead", {".lead"}},
    {"trail.", {"trail."}},
    {"mem[0x3]", {"mem[0x3]"}},
    {"cpu.mem[0x1f]", {"cpu", "mem[0x1f]"}},
};

TEST(VcdTest, SplitsHierarchicalNames) {
  for (const HierarchyCase &C : HierarchyCases) {
    std::vector<std::string> Parts;
    for (StringRef P : splitHierarchy(C.Name))
      Parts.push_back(P.str());
    EXPECT_EQ(Parts, C.Parts) << C.Name;
  }
}

WaveSignal signal(const char *Name, WaveSignal::VarKind Kind, unsigned Width,
                  std::vector<uint64_t> Values) {
  WaveSignal S{Name, Kind, Width, {}};
  for (uint64_t V : Values)
    S.Values.emplace_back(Width, V);
  return S;
}

TEST(VcdTest, CellsOfAnArrayAreVariablesInItsScope) {
  std::vector<WaveSignal> Signals = {
      signal("cpu.we", WaveSignal::Input, 1, {1, 0, 0}),
      signal("cpu.mem[0x0]", WaveSignal::State, 8, {0, 0x2a, 0x2a}),
      signal("cpu.mem[0x1f]", WaveSignal::State, 8, {7, 7, 0}),
  };
  std::string Out;
  raw_string_ostream OS(Out);
  writeVcd(OS, "top", Signals, 3);
  EXPECT_EQ(Out, "$timescale 1ns $end\n"
                 "$scope module top $end\n"
                 "$scope module cpu $end\n"
                 "$var wire 1 ! we $end\n"
                 "$var reg 8 \" mem[0x0] [7:0] $end\n"
                 "$var reg 8 # mem[0x1f] [7:0] $end\n"
                 "$upscope $end\n"
                 "$upscope $end\n"
                 "$enddefinitions $end\n"
                 "#0\n"
                 "$dumpvars\n"
                 "1!\n"
                 "b0 \"\n"
                 "b111 #\n"
                 "$end\n"
                 "#1\n"
                 "0!\n"
                 "b101010 \"\n"
                 "#2\n"
                 "b0 #\n"
                 "#3\n");
}

TEST(VcdTest, ClocksTakeTwoTimeUnitsPerStep) {
  std::vector<WaveSignal> Signals = {
      {"clk", WaveSignal::RisingClock, 1, {}},
      signal("en", WaveSignal::Input, 1, {1, 1}),
      {"nclk", WaveSignal::FallingClock, 1, {}},
      signal("count", WaveSignal::State, 2, {0, 1}),
      signal("full", WaveSignal::Output, 1, {0, 0}),
  };
  std::string Out;
  raw_string_ostream OS(Out);
  writeVcd(OS, "top", Signals, 2);
  EXPECT_EQ(Out, "$timescale 1ns $end\n"
                 "$scope module top $end\n"
                 "$var wire 1 ! clk $end\n"
                 "$var wire 1 \" en $end\n"
                 "$var wire 1 # nclk $end\n"
                 "$var reg 2 $ count [1:0] $end\n"
                 "$var wire 1 % full $end\n"
                 "$upscope $end\n"
                 "$enddefinitions $end\n"
                 "#0\n"
                 "$dumpvars\n"
                 "1!\n"
                 "1\"\n"
                 "0#\n"
                 "b0 $\n"
                 "0%\n"
                 "$end\n"
                 "#1\n"
                 "0!\n"
                 "1#\n"
                 "#2\n"
                 "1!\n"
                 "0#\n"
                 "b1 $\n"
                 "#3\n"
                 "0!\n"
                 "1#\n"
                 "#4\n");
}

TEST(VcdTest, IdentifierCodesStayDistinctPastOneCharacter) {
  std::vector<WaveSignal> Signals;
  std::vector<std::string> Names;
  for (unsigned I = 0; I != 200; ++I)
    Names.push_back("s" + utostr(I));
  for (const std::string &Name : Names)
    Signals.push_back(signal(Name.c_str(), WaveSignal::Input, 1, {0}));
  std::string Out;
  raw_string_ostream OS(Out);
  writeVcd(OS, "top", Signals, 1);
  std::set<std::string> Codes;
  SmallVector<StringRef> Lines;
  StringRef(Out).split(Lines, '\n');
  for (StringRef Line : Lines) {
    SmallVector<StringRef> Fields;
    Line.split(Fields, ' ');
    if (Fields[0] != "$var")
      continue;
    ASSERT_EQ(Fields.size(), 6u) << Line.str();
    for (char C : Fields[3])
      EXPECT_TRUE(C >= '!' && C <= '~') << Line.str();
    Codes.insert(Fields[3].str());
  }
  EXPECT_EQ(Codes.size(), 200u);
}

} // namespace
