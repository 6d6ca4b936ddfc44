// How blanks are drawn: a recoloured blank that looks the same sends
// nothing, blanks inside one-colour text join its run, and a blank whose
// background changes shows it.
#include <gtest/gtest.h>

#include <string>

#include "terminal/screen/blank_looks.h"

namespace {

// A row from its text and one attribute per column ('Y' yellow on blue,
// 'C' cyan on blue, 'W' white on red, 'b' a blank's black on blue).
constexpr std::uint8_t YellowOnBlue = 0x1E, CyanOnBlue = 0x13, WhiteOnRed = 0x4F, BlackOnBlue = 0x10;

std::uint8_t AttributeOfLetter(char letter) {
  switch (letter) {
    case 'Y': return YellowOnBlue;
    case 'C': return CyanOnBlue;
    case 'W': return WhiteOnRed;
    default: return BlackOnBlue;
  }
}

RowCells Row(const std::string& text, const std::string& attributes) {
  RowCells row{};
  for (int column = 0; column < ScreenColumns; ++column) {
    std::size_t at = static_cast<std::size_t>(column);
    row.Bytes[column * 2] = at < text.size() ? static_cast<std::uint8_t>(text[at]) : ' ';
    row.Bytes[column * 2 + 1] = AttributeOfLetter(at < attributes.size() ? attributes[at] : 'b');
  }
  return row;
}

std::string LooksAsLetters(const std::uint8_t* looks, std::size_t count) {
  std::string letters;
  for (std::size_t column = 0; column < count; ++column) {
    switch (looks[column]) {
      case YellowOnBlue: letters += 'Y'; break;
      case CyanOnBlue: letters += 'C'; break;
      case WhiteOnRed: letters += 'W'; break;
      case BlackOnBlue: letters += 'b'; break;
      default: letters += '?';
    }
  }
  return letters;
}

struct LooksCase {
  const char* name;
  const char* text;
  const char* attributes;
  const char* shownText;        // nullptr: nothing drawn yet
  const char* shownAttributes;
  const char* looks;            // first 12 columns
};

TEST(TerminalBlankLooks, OnlyVisibleChangesOfBlanksAreSent) {
  const LooksCase cases[] = {
      {"first drawing: every cell as the model has it",
       "  Ab  Cd    ", "YYYYYCCCCCCC", nullptr, nullptr, "YYYYYCCCCCCC"},
      {"blanks recoloured by a clear keep the look they were drawn with",
       "    Ab Cd   ", "YYYYCCCCCYYY", "    Ab Cd   ", "CCCCCCCCCCCC", "CCCCCCCCCCCC"},
      {"blanks written with the next word take its colour",
       "Ab Cd  Ef   ", "YYYYYYYYYCCC", "Ab Cd  Ef   ", "CCCCCCCCCCCC", "YYYYYYYYYCCC"},
      {"blanks before a word of another colour keep their look",
       "Ab   Cd     ", "YYYYYCCbbbbb", "Ab   Cd     ", "YYbbbCCbbbbb", "YYbbbCCbbbbb"},
      {"a blank whose background changes shows the new one",
       "Ab          ", "YYWWWbbbbbbb", "Ab          ", "YYYYYbbbbbbb", "YYWWWbbbbbbb"},
      {"a blank where a character stood is drawn as the model has it",
       "A           ", "YYCCCCbbbbbb", "ABCDEF      ", "YYYYYYbbbbbb", "YYCCCCbbbbbb"},
  };
  for (const auto& c : cases) {
    RowCells row = Row(c.text, c.attributes);
    RowCells shown = c.shownText ? Row(c.shownText, c.shownAttributes) : RowCells{};
    std::uint8_t looks[ScreenColumns];
    LooksOfRow(row, c.shownText ? &shown : nullptr, looks);
    EXPECT_EQ(LooksAsLetters(looks, 12), c.looks) << c.name;
  }
}

TEST(TerminalBlankLooks, TheThreeBlankBytesAreBlanks) {
  for (int byte = 0; byte < 256; ++byte) {
    EXPECT_EQ(IsBlank(static_cast<std::uint8_t>(byte)), byte == 0x00 || byte == 0x20 || byte == 0xFF)
        << "byte " << byte;
  }
}

}  // namespace
