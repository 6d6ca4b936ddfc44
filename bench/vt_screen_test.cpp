// The benchmark's screen emulator: what a byte stream leaves on the grid.
#include <gtest/gtest.h>

#include <string>

#include "bench/vt_screen.h"

namespace {

// One byte stream and the single row looked at afterwards, counted from 1. The bytes are a
// std::string so that a case can join the long row or a run of line feeds to its text.
struct GridCase {
  const char* name;
  std::string bytes;
  int row;
  const char* expected;  // the row's text, trailing blanks removed
};

// As many glyphs as a row has columns, so the cursor is left on the last one with the wrap still
// to come. One more glyph lands on row 2, and a line end also leads to row 2, not to row 3.
const std::string Eighty(80, 'x');

// In the backspace case "abc" leaves the cursor in column 4, two backspaces take it to column 2, X
// replaces the b, and the tab goes from column 3 to the stop at column 9. That leaves five blanks
// between c and Y.
TEST(VtScreen, LeavesTheRowsThatTheBytesDraw) {
  const GridCase cases[] = {
      {"text and a line end", "ab\r\ncd", 2, "cd"},
      {"cursor position then overwrite", "hello\x1b[1;2HA", 1, "hAllo"},
      {"cursor position defaults to home", "hello\x1b[HJ", 1, "Jello"},
      {"erase to end of line", "hello\x1b[1;3H\x1b[K", 1, "he"},
      {"erase to start of line", "hello\x1b[1;3H\x1b[1K", 1, "   lo"},
      {"erase below clears later rows", "a\r\nb\x1b[1;1H\x1b[J", 2, ""},
      {"erase characters", "hello\x1b[1;2H\x1b[2X", 1, "h  lo"},
      {"repeat the last glyph", "a\x1b[3b", 1, "aaaa"},
      {"column and row absolute", "\x1b[3d\x1b[4Gz", 3, "   z"},
      {"relative moves", "\x1b[2B\x1b[3Cq\x1b[A\x1b[2Dw", 2, "  w"},
      {"backspace and tab", "abc\b\bX\tY", 1, "aXc     Y"},
      {"eighty then a glyph wraps late", Eighty + "y", 2, "y"},
      {"eighty then a line end leaves no blank row", Eighty + "\r\nz", 2, "z"},
      {"line feed at the bottom scrolls", "top" + std::string(25, '\n'), 1, ""},
      {"scroll region keeps the rows outside", "keep\x1b[2;25r\x1b[25;1H\n", 1, "keep"},
      {"reverse index at the region top scrolls down", "one\x1b[1;1H\x1bM", 2, "one"},
      {"insert line", "a\r\nb\x1b[1;1H\x1b[L", 3, "b"},
      {"delete line", "a\r\nb\x1b[1;1H\x1b[M", 1, "b"},
      {"delete characters", "abcdef\x1b[1;2H\x1b[2P", 1, "adef"},
      {"insert blanks", "abc\x1b[1;2H\x1b[2@", 1, "a  bc"},
      {"colours do not touch the text", "\x1b[1;38;5;12;48;5;4mab\x1b[0m", 1, "ab"},
      {"UTF-8 glyphs", "\xe2\x95\x90\xe2\x96\xa0", 1, "\xe2\x95\x90\xe2\x96\xa0"},
      {"the alternate screen is cleared on entry", "main\x1b[?1049h", 1, ""},
      {"leaving the alternate screen shows the main one", "main\x1b[?1049halt\x1b[?1049l", 1, "main"},
      {"title strings are not text", "\x1b]0;title\x07ok", 1, "ok"},
      {"line drawing set", "\x1b(0qx\x1b(Bq", 1, "\xe2\x94\x80\xe2\x94\x82q"},
      {"save and restore the cursor", "\x1b" "7\x1b[5;5H\x1b" "8z", 1, "z"},
  };
  for (const auto& c : cases) {
    // A new screen for each case, so that a mode one stream leaves on, such as the alternate
    // screen, cannot change the next result.
    VtScreen screen;
    ResetVt(screen);
    FeedVt(screen, c.bytes.data(), c.bytes.size());
    EXPECT_EQ(VtRowText(screen, c.row), c.expected) << c.name;
  }
}

TEST(VtScreen, ASequenceSplitAcrossReadsIsStillOneSequence) {
  const std::string bytes = "abc\x1b[1;2H\xe2\x95\x90";
  VtScreen screen;
  // Every sequence is cut at every byte, so the parser's state, the parameters and the
  // half-decoded glyph have to live in the screen between calls. The cursor goes to column 2,
  // where the glyph replaces the b.
  for (char byte : bytes) FeedVt(screen, &byte, 1);
  EXPECT_EQ(VtRowText(screen, 1), "a\xe2\x95\x90" "c");
}

TEST(VtScreen, ColourChangesShowInTheCellStyle) {
  VtScreen screen;
  const std::string green = "\x1b[32mP", red = "\x1b[H\x1b[31mP";
  FeedVt(screen, green.data(), green.size());
  // Copied before the second feed: VtCellAt returns a reference, and the red P is written to the
  // same cell after the cursor goes home.
  VtStyle first = VtCellAt(screen, 1, 1).Style;
  FeedVt(screen, red.data(), red.size());
  EXPECT_NE(VtCellAt(screen, 1, 1).Style, first);
  EXPECT_EQ(VtCellAt(screen, 1, 1).Glyph, U'P');
}

TEST(VtScreen, AnswersTheCursorPositionQuery) {
  VtScreen screen;
  const std::string query = "\x1b[3;7H\x1b[6n";
  FeedVt(screen, query.data(), query.size());
  // The answer gives row then column, both from 1, while the screen counts its own from 0.
  EXPECT_EQ(screen.Replies, "\x1b[3;7R");
}

TEST(VtScreen, RowComparisonsNeedBlanksAfterTheText) {
  VtScreen screen;
  const std::string bytes = "prompt:";
  FeedVt(screen, bytes.data(), bytes.size());
  EXPECT_TRUE(VtTextAt(screen, 1, 1, U"prompt"));
  // The colon in column 7 is not a blank, so the row is more than "prompt", although the text does
  // start there.
  EXPECT_FALSE(VtRowIs(screen, 1, U"prompt"));
  EXPECT_TRUE(VtRowIs(screen, 1, U"prompt:"));
}

}  // namespace
