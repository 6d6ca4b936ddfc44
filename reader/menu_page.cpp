/*
 * Builds the menu screen while the program is compiled, so that a row of the wrong length or a
 * character without a printable byte stops the build. PageRows gives each cell its glyph and
 * AttributeRuns, with two default colours, its attribute; BuildMenuPage walks the cells in reading
 * order and joins the two. One check measures the rows before they are read by column, another
 * goes through the finished page. Rows and columns count from 1 here, array indexes from 0.
 */
#include "reader/menu_page.h"

#include "dos/code_page_437.h"

namespace {

// The page's characters, row 1 first, exactly as the screen shows them.
constexpr const char32_t* PageRows[ScreenRows] = {
    UR"(                                                                                )",  // 01
    UR"( ╓────────────────────────────────────────────────────────────────────────────╖ )",  // 02
    UR"( ║     █████                      /████\                    █████\            ║ )",  // 03
    UR"( ║        //                      ██  ██                    ██  ██            ║ )",  // 04
    UR"( ║      //                        ██  ██                    █████/            ║ )",  // 05
    UR"( ║     █████  antrel              \████/skin                ██      elvane    ║ )",  // 06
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

// In an attribute the high digit is the background and the low digit the text: 79h is light blue
// (9) on light grey (7). Bit 80h makes the cell blink, so FBh is 7Bh blinking.
constexpr std::uint8_t MarginAttribute = 0x0F;  // white on black: rows 1 and 25, columns 1 and 80
constexpr std::uint8_t BoxAttribute = 0x79;     // light blue on light grey: the rest of the box

// A rectangle of cells with both ends included: rows 11 to 16 with columns 4 to 5 cover 12 cells.
struct AttributeRun {
  int FirstRow, LastRow;
  int FirstColumn, LastColumn;
  std::uint8_t Attribute;
};

// Inside the box, the cells that are not in BoxAttribute.
constexpr AttributeRun AttributeRuns[] = {
    // rows     columns   attribute
    {3, 6,      8, 78,    0x74},  // the banner, red
    {11, 16,    4, 5,     0x7B},  // article keys, light cyan
    {11, 16,    8, 78,    0x7F},  // article titles, white
    {18, 18,    22, 52,   0x71},  // the band around the heading, blue
    {20, 20,    17, 21,   0x71},
    {20, 20,    22, 22,   0xFB},  // the % key, blinking light cyan
    {20, 20,    26, 57,   0x7F},
    {22, 22,    4, 5,     0x7B},
    {22, 22,    8, 22,    0x7F},
    {22, 22,    23, 39,   0x7E},  // "ZOP", yellow
    {22, 22,    40, 41,   0x7B},
    {22, 22,    44, 47,   0x7E},
    {22, 22,    48, 78,   0x7F},
    {23, 23,    4, 5,     0x7B},
    {23, 23,    8, 39,    0x7F},
    {23, 23,    40, 41,   0x7B},
    {23, 23,    44, 52,   0x7F},
    {23, 23,    53, 56,   0x7E},
    {23, 23,    57, 78,   0x7F},
};

constexpr bool InMargin(int column, int row) {
  return row == 1 || row == ScreenRows || column == 1 || column == ScreenColumns;
}

// The margin is tested first, so no run can colour it. After that the first run that holds the
// cell wins, which would make the table's order matter if two runs ever overlapped.
constexpr std::uint8_t CellAttribute(int column, int row) {
  if (InMargin(column, row)) return MarginAttribute;
  for (const AttributeRun& run : AttributeRuns) {
    if (row >= run.FirstRow && row <= run.LastRow && column >= run.FirstColumn &&
        column <= run.LastColumn) {
      return run.Attribute;
    }
  }
  return BoxAttribute;
}

// The byte of a character of the rows; 0 for one that the page may not hold
// (a control code, or a glyph that code page 437 lacks), which the check on
// the finished page rejects.
constexpr std::uint8_t CellCharacter(char32_t character) {
  // Kept as an int until the test below, so that a negative result is turned into 0 as well and
  // not cut down to some printable byte.
  int byte = character < 0x80 ? static_cast<int>(character) : CodePage437Byte(character);
  return byte >= 0x20 ? static_cast<std::uint8_t>(byte) : 0;
}

constexpr bool EveryRowIsScreenWide() {
  for (const char32_t* row : PageRows) {
    // Counts char32_t units, so a box-drawing glyph is one cell, however many bytes it takes in
    // the source. A row missing from the table would be a null pointer, and reading it here fails
    // the build too.
    int length = 0;
    while (row[length] != U'\0') ++length;
    if (length != ScreenColumns) return false;
  }
  return true;
}
static_assert(EveryRowIsScreenWide(), "a row of the menu page is not 80 cells wide");

// Cell 803 shows the arithmetic: 803 / 80 + 1 is row 11 and 803 % 80 + 1 is column 4, the "A" of
// the first article. Its character 41h goes to byte 1606 and its attribute 7Bh to byte 1607.
constexpr std::array<std::uint8_t, ScreenImageBytes> BuildMenuPage() {
  std::array<std::uint8_t, ScreenImageBytes> page{};
  for (int cell = 0; cell < ScreenColumns * ScreenRows; ++cell) {
    int row = cell / ScreenColumns + 1;
    int column = cell % ScreenColumns + 1;
    page[2 * cell] = CellCharacter(PageRows[row - 1][column - 1]);
    page[2 * cell + 1] = CellAttribute(column, row);
  }
  return page;
}

// Steps by two to look at the characters alone; the attributes at the odd offsets are not tested.
constexpr bool EveryCharacterIsPrintable(const std::array<std::uint8_t, ScreenImageBytes>& page) {
  for (std::size_t byte = 0; byte < page.size(); byte += 2) {
    if (page[byte] < 0x20) return false;
  }
  return true;
}

}  // namespace

// The extern declaration in the header gives this constant external linkage; without it a
// constexpr variable would be private to this source file.
constexpr std::array<std::uint8_t, ScreenImageBytes> MenuPage = BuildMenuPage();

// 80 columns by 25 rows, two bytes a cell.
static_assert(sizeof MenuPage == 4000, "the menu page is one colour text page");
static_assert(EveryCharacterIsPrintable(MenuPage), "a menu page character is not printable code page 437");
