// The menu page, cell by cell: its characters as the screen shows them,
// the colour of every cell, the three large initials of the banner.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "dos/code_page_437.h"
#include "reader/menu_page.h"

namespace {

// The page as it must look, with the areas of the large initials blank.
constexpr const char32_t* ExpectedRows[ScreenRows] = {
    UR"(                                                                                )",  // 01
    UR"( ╓────────────────────────────────────────────────────────────────────────────╖ )",  // 02
    UR"( ║                                                                            ║ )",  // 03
    UR"( ║                                                                            ║ )",  // 04
    UR"( ║                                                                            ║ )",  // 05
    UR"( ║            antrel                    skin                        elvane    ║ )",  // 06
    UR"( ╟────────────────────────────────────────────────────────────────────────────╢ )",  // 07
    UR"( ║ Volume 1                    September 1st 1993                     Issue 7 ║ )",  // 08
    UR"( ╠════════════════════════════════════════════════════════════════════════════╣ )",  // 09
    UR"( ║                                                                            ║ )",  // 10
    UR"( ║ A ■ IBM's Rebuttal Of Microsoft's OS/2 vs. Windows NT Document             ║ )",  // 11
    UR"( ║ B ■ What's New In PC-DOS v6.1                                              ║ )",  // 12
    UR"( ║ C ■ So You Want To Be A SysOp?                                             ║ )",  // 13
    UR"( ║ D ■ Toll Free Computer Support Numbers                                     ║ )",  // 14
    UR"( ║ E ■ How To Build Your Own "Phone In Use" Light                             ║ )",  // 15
    UR"( ║ F ■ A List Of IBM And Compatable Numerical Error Codes                     ║ )",  // 16
    UR"( ║                                                                            ║ )",  // 17
    UR"( ║                              New For Issue #7                              ║ )",  // 18
    UR"( ║                                                                            ║ )",  // 19
    UR"( ║                   % ■ See BBS Listing Application Form                     ║ )",  // 20
    UR"( ╠════════════════════════════════════════════════════════════════════════════╣ )",  // 21
    UR"( ║ ! ■ How To Contact ZOP              @ ■ ZOP Distribution Sites and Info    ║ )",  // 22
    UR"( ║ # ■ Editorial and Disclaimer        * ■ Exit the ZOP User Interface        ║ )",  // 23
    UR"( ╙────────────────────────────────────────────────────────────────────────────╜ )",  // 24
    UR"(                                                                                )",  // 25
};

// The attribute of every cell, one letter each:
//   - 0Fh margin   . 79h box   r 74h banner   k 7Bh key   w 7Fh label
//   y 7Eh "ZOP"   b 71h blue band   % FBh the blinking key
constexpr const char* ExpectedAttributes[ScreenRows] = {
    "--------------------------------------------------------------------------------",  // 01
    "-..............................................................................-",  // 02
    "-......rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr.-",  // 03
    "-......rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr.-",  // 04
    "-......rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr.-",  // 05
    "-......rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr.-",  // 06
    "-..............................................................................-",  // 07
    "-..............................................................................-",  // 08
    "-..............................................................................-",  // 09
    "-..............................................................................-",  // 10
    "-..kk..wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww.-",  // 11
    "-..kk..wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww.-",  // 12
    "-..kk..wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww.-",  // 13
    "-..kk..wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww.-",  // 14
    "-..kk..wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww.-",  // 15
    "-..kk..wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww.-",  // 16
    "-..............................................................................-",  // 17
    "-....................bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb...........................-",  // 18
    "-..............................................................................-",  // 19
    "-...............bbbbb%...wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww......................-",  // 20
    "-..............................................................................-",  // 21
    "-..kk..wwwwwwwwwwwwwwwyyyyyyyyyyyyyyyyykk..yyyywwwwwwwwwwwwwwwwwwwwwwwwwwwwwww.-",  // 22
    "-..kk..wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwkk..wwwwwwwwwyyyywwwwwwwwwwwwwwwwwwwwww.-",  // 23
    "-..............................................................................-",  // 24
    "--------------------------------------------------------------------------------",  // 25
};

// Turns one letter of ExpectedAttributes into the attribute byte it stands for. In a text-mode
// attribute the low four bits are the foreground, the next three the background and bit 7 the
// blink flag, so FBh is the key colour 7Bh with 80h added.
std::uint8_t AttributeOfLetter(char letter) {
  switch (letter) {
    case '-': return 0x0F;
    case '.': return 0x79;
    case 'r': return 0x74;
    case 'k': return 0x7B;
    case 'w': return 0x7F;
    case 'y': return 0x7E;
    case 'b': return 0x71;
    case '%': return 0xFB;
  }
  // Reached only by a letter the switch doesn't list, such as a typo in the table. The failure is
  // recorded here, so the test fails even if the page happened to hold the 0 returned below.
  ADD_FAILURE() << "no attribute for letter " << letter;
  return 0;
}

// A rectangle of the banner that holds one large initial drawn from block characters. ExpectedRows
// is blank there, so these cells are exempt from the picture comparison and have a looser test of
// their own.
struct InitialArea {
  // Used only to name the initial in failure messages.
  const char* letter;
  int firstColumn, lastColumn;  // rows 3 to 6
};
// Columns are 1-based and both ends belong to the area. On row 6 the small text starts outside
// them: "antrel" at column 15, "skin" at 41, right after the O's last column 40, and "elvane" at
// 69. A wider area would take letters out of the exact comparison.
constexpr InitialArea InitialAreas[] = {{"Z", 8, 12}, {"O", 35, 40}, {"P", 61, 66}};
constexpr int InitialTop = 3, InitialBottom = 6;

// True when the cell lies in one of the three rectangles, borders included: column 12 on row 6 is
// inside the first one, column 13 is not.
bool InInitialArea(int column, int row) {
  for (const InitialArea& area : InitialAreas) {
    if (row >= InitialTop && row <= InitialBottom && column >= area.firstColumn &&
        column <= area.lastColumn) {
      return true;
    }
  }
  return false;
}

// A cell is two bytes, the character first and its attribute right after it, hence the + 1 in
// PageAttribute. Both take the column before the row, counted from 1.
std::uint8_t PageCharacter(int column, int row) { return MenuPage[CellOffset(column, row)]; }
std::uint8_t PageAttribute(int column, int row) { return MenuPage[CellOffset(column, row) + 1]; }

// The characters the initials may be drawn with, as code page 437 bytes: DBh is the full block,
// DCh the lower half block, FEh the small square, plus the two slashes. A blank is not among them,
// so callers allow it separately.
bool IsBannerCharacter(std::uint8_t character) {
  return character == 0xDB || character == 0xDC || character == 0xFE || character == '/' ||
         character == '\\';
}

// 80 columns by 25 rows by 2 bytes a cell gives 4000.
TEST(MenuPage, IsOneColourTextPage) { EXPECT_EQ(sizeof MenuPage, 4000u); }

TEST(MenuPage, EveryCharOutsideTheInitialsIsThePictures) {
  for (int row = 1; row <= ScreenRows; ++row) {
    // Guards the indexing below: a picture row with a character too few or too many stops the test
    // here instead of shifting every later comparison. With char32_t each box-drawing character
    // counts as one, so the length is the number of columns.
    ASSERT_EQ(std::u32string(ExpectedRows[row - 1]).size(), 80u) << "expected row " << row;
    for (int column = 1; column <= ScreenColumns; ++column) {
      if (InInitialArea(column, row)) continue;
      // The picture is Unicode while the page holds code page 437 bytes, so each character is
      // converted before comparing. The - 1 turns 1-based screen positions into array indexes.
      int expected = CodePage437Byte(ExpectedRows[row - 1][column - 1]);
      EXPECT_EQ(PageCharacter(column, row), expected) << "column " << column << ", row " << row;
    }
  }
}

// Checks the frame against literal byte values, without the conversion the picture test relies on.
// The five rows in the table are the horizontal rules, with single (C4h) or double (CDh) lines;
// the sides are double throughout.
TEST(MenuPage, FrameJoinsDoubleSidesToSingleAndDoubleRules) {
  struct Case {
    int row;
    std::uint8_t left, middle, right;  // columns 2, 3-78, 79
  } cases[] = {
      {2, 0xD6, 0xC4, 0xB7},  {7, 0xC7, 0xC4, 0xB6},  {9, 0xCC, 0xCD, 0xB9},
      {21, 0xCC, 0xCD, 0xB9}, {24, 0xD3, 0xC4, 0xBD},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PageCharacter(2, c.row), c.left) << "row " << c.row;
    for (int column = 3; column <= 78; ++column) {
      EXPECT_EQ(PageCharacter(column, c.row), c.middle) << "column " << column << ", row " << c.row;
    }
    EXPECT_EQ(PageCharacter(79, c.row), c.right) << "row " << c.row;
  }
  // The rows between the rules. With the five above they make up rows 2 to 24; rows 1 and 25 are
  // margin and have no frame.
  for (int row : {3, 4, 5, 6, 8, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 22, 23}) {
    EXPECT_EQ(PageCharacter(2, row), 0xBA) << "row " << row;
    EXPECT_EQ(PageCharacter(79, row), 0xBA) << "row " << row;
  }
}

// Covers the whole page, the areas of the initials included, since their colour is fixed even
// though their characters are not compared one by one.
TEST(MenuPage, EveryAttributeIsTheMarginRuleOrItsRun) {
  for (int row = 1; row <= ScreenRows; ++row) {
    for (int column = 1; column <= ScreenColumns; ++column) {
      char letter = ExpectedAttributes[row - 1][column - 1];
      EXPECT_EQ(PageAttribute(column, row), AttributeOfLetter(letter))
          << "column " << column << ", row " << row << " ('" << letter << "')";
    }
  }
}

// Makes up for the cells the picture test skips. It doesn't fix the exact shape, but asks that
// each area hold only blanks and banner characters and have ink on each of its rows and columns,
// so an initial that is shifted or narrower than its area fails.
TEST(MenuPage, LargeInitialsUseOnlyBannerCharsAndFillAreas) {
  for (const InitialArea& area : InitialAreas) {
    for (int row = InitialTop; row <= InitialBottom; ++row) {
      bool rowInked = false;
      for (int column = area.firstColumn; column <= area.lastColumn; ++column) {
        std::uint8_t character = PageCharacter(column, row);
        // The character is printed as a number, because a std::uint8_t sent to a stream would come
        // out as a raw glyph.
        EXPECT_TRUE(character == ' ' || IsBannerCharacter(character))
            << area.letter << ": column " << column << ", row " << row << " holds " << int(character);
        rowInked = rowInked || character != ' ';
      }
      EXPECT_TRUE(rowInked) << area.letter << " is blank on row " << row;
    }
    // The same cells again, column by column: ink on all four rows doesn't prove that the
    // outermost columns are reached.
    for (int column = area.firstColumn; column <= area.lastColumn; ++column) {
      bool columnInked = false;
      for (int row = InitialTop; row <= InitialBottom; ++row) {
        columnInked = columnInked || PageCharacter(column, row) != ' ';
      }
      EXPECT_TRUE(columnInked) << area.letter << " is blank in column " << column;
    }
  }
}

// Empty cells must therefore hold 20h: a 00h would look just as blank on the screen but fails
// here. The initials' areas are included.
TEST(MenuPage, NoCharacterIsAControlCode) {
  for (int row = 1; row <= ScreenRows; ++row) {
    for (int column = 1; column <= ScreenColumns; ++column) {
      EXPECT_GE(PageCharacter(column, row), 0x20) << "column " << column << ", row " << row;
    }
  }
}

TEST(MenuPage, OnlyThePercentKeyBlinks) {
  int blinking = 0;
  for (int row = 1; row <= ScreenRows; ++row) {
    for (int column = 1; column <= ScreenColumns; ++column) {
      // Bit 7 is the blink flag, so this counts blinking cells whatever their colours.
      if (PageAttribute(column, row) & 0x80) ++blinking;
    }
  }
  // The count alone would accept a blinking cell anywhere. Since FBh has bit 7 set, the check of
  // column 22, row 20 below shows that the one counted is the % key.
  EXPECT_EQ(blinking, 1);
  EXPECT_EQ(PageCharacter(22, 20), '%');
  EXPECT_EQ(PageAttribute(22, 20), 0xFB);
}

}  // namespace
