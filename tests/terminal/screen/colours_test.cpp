// PC colours on terminals of each depth: the nearest xterm-256 colour, the
// ANSI colour of the same name, bold for bright on the 8-colour console.
#include <gtest/gtest.h>

#include "terminal/screen/colours.h"

namespace {

// Every test passes PC colour numbers through MapColours and compares the result with numbers
// fixed beforehand. The tests for 256, 16 and 8 colours walk one shared table, while monochrome
// and the choice of depth have a few cases of their own. No test changes anything another one
// reads, so their order is free.
struct PcColourCase {
  const char* name;
  int pc;
  int xterm256;  // nearest in the cube or the grey ramp, worked out by hand
  int ansi;
};

// Row n must hold PC colour n, because the tests look up PcColours[c.pc & 7] to find a background
// or the dark partner. The ANSI column swaps the red and blue bits: PC 3 (binary 011) is ANSI 6
// (110).
constexpr PcColourCase PcColours[] = {
    {"black", 0, 16, 0},          {"blue", 1, 19, 4},
    {"green", 2, 34, 2},          {"cyan", 3, 37, 6},
    {"red", 4, 124, 1},           {"magenta", 5, 127, 5},
    {"brown, not olive", 6, 130, 3}, {"light grey", 7, 248, 7},
    {"dark grey", 8, 240, 8},     {"light blue", 9, 63, 12},
    {"light green", 10, 83, 10},  {"light cyan", 11, 87, 14},
    {"light red", 12, 203, 9},    {"light magenta", 13, 207, 13},
    {"yellow", 14, 227, 11},      {"white", 15, 231, 15},
};

TEST(TerminalColours, EachPcColourGetsNearestXterm16To255) {
  for (const auto& c : PcColours) {
    EXPECT_EQ(Xterm256OfPc(c.pc), c.xterm256) << c.name;
    TerminalColours mapped = MapColours(ColourDepth::TwoHundredFiftySix, c.pc, c.pc & 7);
    EXPECT_EQ(mapped.Foreground, c.xterm256) << c.name;
    EXPECT_FALSE(mapped.Bold) << c.name;
  }
}

TEST(TerminalColours, SixteenColoursUseAnsiOfTheSameName) {
  for (const auto& c : PcColours) {
    TerminalColours mapped = MapColours(ColourDepth::Sixteen, c.pc, c.pc & 7);
    EXPECT_EQ(mapped.Foreground, c.ansi) << c.name;
    EXPECT_EQ(mapped.Background, PcColours[c.pc & 7].ansi) << c.name;
    EXPECT_FALSE(mapped.Bold) << c.name;
  }
}

TEST(TerminalColours, EightColoursShowBrightThroughBold) {
  for (const auto& c : PcColours) {
    TerminalColours mapped = MapColours(ColourDepth::Eight, c.pc, 1);
    // Yellow, 14, drops to 14 & 7 = 6, whose ANSI number is 3, and only bold keeps it apart from
    // brown.
    EXPECT_EQ(mapped.Foreground, PcColours[c.pc & 7].ansi) << c.name;
    EXPECT_EQ(mapped.Background, 4) << c.name << ": PC background 1 is blue";
    EXPECT_EQ(mapped.Bold, c.pc >= 8) << c.name;
  }
}

TEST(TerminalColours, MonochromeShowsBackgroundsInReverse) {
  EXPECT_FALSE(MapColours(ColourDepth::Monochrome, 3, 0).Reverse);
  EXPECT_TRUE(MapColours(ColourDepth::Monochrome, 15, 4).Reverse);
  EXPECT_TRUE(MapColours(ColourDepth::Monochrome, 15, 4).Bold);
}

TEST(TerminalColours, DepthFollowsTheReportedColourCount) {
  struct DepthCase {
    int colours;
    ColourDepth depth;
  };
  // Counts between two depths fall to the lower one: 88 is short of 256 and gives Sixteen.
  constexpr DepthCase cases[] = {
      {0, ColourDepth::Monochrome}, {2, ColourDepth::Monochrome},
      {8, ColourDepth::Eight},      {16, ColourDepth::Sixteen},
      {88, ColourDepth::Sixteen},   {256, ColourDepth::TwoHundredFiftySix},
      {16777216, ColourDepth::TwoHundredFiftySix},
  };
  for (const auto& c : cases) EXPECT_EQ(DepthOfTerminal(c.colours), c.depth) << c.colours;
}

}  // namespace
