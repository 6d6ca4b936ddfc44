// The code page on a terminal: every glyph one column wide in a UTF-8
// locale, and outside one, a printable stand-in for every byte, line drawing
// for the box characters.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <cwchar>

#include "dos/code_page_437.h"
#include "terminal/screen/glyphs.h"

namespace {

// The VT100 line-drawing letters that ncurses names (ACS_*).
constexpr const char* AcsLetters = "`afghjklmnopqrstuvwxyz{|}~+,-.0";

TEST(TerminalGlyphs, EveryGlyphTakesOneColumnInAUtf8Locale) {
  // wcwidth follows LC_CTYPE, and in the "C" locale it would not give a width of 1 for glyphs
  // outside ASCII. Without this locale the test stops here instead of failing for each of them.
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  for (int byte = 0; byte < 256; ++byte) {
    EXPECT_EQ(wcwidth(static_cast<wchar_t>(CodePage437[byte])), 1) << "byte " << byte;
  }
  // The locale belongs to the whole process, so it is put back for the tests that follow.
  std::setlocale(LC_CTYPE, "C");
}

TEST(TerminalGlyphs, EveryByteHasAStandInNeverAControlChar) {
  for (int byte = 0; byte < 256; ++byte) {
    const GlyphStandIn& standIn = CodePage437StandIns[byte];
    if (standIn.LineDrawing) {
      EXPECT_NE(std::strchr(AcsLetters, standIn.Character), nullptr) << "byte " << byte;
    } else {
      // Where char is signed, a byte from 0x80 up is negative and fails this lower bound; where it
      // is unsigned, it fails the upper one.
      EXPECT_GE(standIn.Character, 0x20) << "byte " << byte;
      EXPECT_LE(standIn.Character, 0x7E) << "byte " << byte;
    }
  }
}

TEST(TerminalGlyphs, PrintableAsciiStandsForItself) {
  for (int byte = 0x20; byte < 0x7F; ++byte) {
    EXPECT_FALSE(CodePage437StandIns[byte].LineDrawing) << "byte " << byte;
    EXPECT_EQ(CodePage437StandIns[byte].Character, static_cast<char>(byte)) << "byte " << byte;
  }
}

TEST(TerminalGlyphs, EveryBoxDrawingCodeUsesLineDrawing) {
  for (int byte = 0xB3; byte <= 0xDA; ++byte) {
    EXPECT_TRUE(CodePage437StandIns[byte].LineDrawing) << "byte " << byte;
  }
}

TEST(TerminalGlyphs, StandInsLookLikeTheirGlyph) {
  struct StandInCase {
    const char* name;
    int byte;
    char character;
    bool lineDrawing;
  };
  constexpr StandInCase cases[] = {
      {"e acute", 0x82, 'e', false},         {"C cedilla", 0x80, 'C', false},
      {"Esc's left arrow", 0x1B, ',', true}, {"down arrow", 0x19, '.', true},
      {"double top-left corner", 0xC9, 'l', true}, {"double horizontal", 0xCD, 'q', true},
      {"single vertical", 0xB3, 'x', true},  {"full block", 0xDB, '0', true},
      {"medium shade", 0xB1, 'a', true},     {"degree", 0xF8, 'f', true},
      {"blank for 00h", 0x00, ' ', false},   {"blank for no-break space", 0xFF, ' ', false},
      {"house", 0x7F, '^', false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CodePage437StandIns[c.byte].Character, c.character) << c.name;
    EXPECT_EQ(CodePage437StandIns[c.byte].LineDrawing, c.lineDrawing) << c.name;
  }
}

}  // namespace
