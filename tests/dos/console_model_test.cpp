// The screen model's DOS rules: windows, attributes, cursor, wrap and scroll.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "support/test_console.h"

namespace {

// Screen is global, so the console is started anew before each test, with an empty key script; a
// test's windows, colours and text do not reach the next one.
class ConsoleModel : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadScript({});
    StartConsole(TestConsoleBackend);
  }
};

// The length comes from strlen, so a 00h byte cannot be written this way.
void Write(const char* text) {
  WriteBytes(reinterpret_cast<const std::uint8_t*>(text), std::strlen(text));
}

TEST_F(ConsoleModel, StartsAsAClearedWholeScreenWindow) {
  EXPECT_EQ(Screen.WindowLeft, 1);
  EXPECT_EQ(Screen.WindowTop, 1);
  EXPECT_EQ(Screen.WindowRight, 80);
  EXPECT_EQ(Screen.WindowBottom, 25);
  EXPECT_EQ(Screen.CursorColumn, 1);
  EXPECT_EQ(Screen.CursorRow, 1);
  EXPECT_EQ(Screen.Attribute, 0x07);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(RowText(Screen, row), std::string(80, ' '));
}

struct WindowCase {
  const char* name;
  int left, top, right, bottom;
  bool accepted;
};

TEST_F(ConsoleModel, DefineWindowAcceptsOnlyInsideTheScreen) {
  const WindowCase cases[] = {
      {"whole screen", 1, 1, 80, 25, true},   {"one cell", 80, 25, 80, 25, true},
      {"bottom row", 1, 25, 80, 25, true},    {"left zero", 0, 1, 80, 25, false},
      {"top zero", 1, 0, 80, 25, false},      {"right past 80", 1, 1, 81, 25, false},
      {"bottom past 25", 1, 1, 80, 26, false}, {"left after right", 10, 1, 9, 25, false},
      {"top after bottom", 1, 10, 80, 9, false},
  };
  for (const auto& c : cases) {
    // A known window and cursor before each case make a refused call visible: nothing may differ
    // afterwards. The cursor at 5,5 in a window starting at 2,3 is at 6,7 on the screen, as
    // positions count from 1. An accepted window puts the cursor in its own top left cell instead.
    DefineWindow(2, 3, 40, 10);
    PlaceCursor(5, 5);
    DefineWindow(c.left, c.top, c.right, c.bottom);
    if (c.accepted) {
      EXPECT_EQ(Screen.WindowLeft, c.left) << c.name;
      EXPECT_EQ(Screen.WindowBottom, c.bottom) << c.name;
      EXPECT_EQ(Screen.CursorColumn, c.left) << c.name;
      EXPECT_EQ(Screen.CursorRow, c.top) << c.name;
    } else {
      EXPECT_EQ(Screen.WindowLeft, 2) << c.name;
      EXPECT_EQ(Screen.WindowTop, 3) << c.name;
      EXPECT_EQ(Screen.WindowRight, 40) << c.name;
      EXPECT_EQ(Screen.WindowBottom, 10) << c.name;
      EXPECT_EQ(Screen.CursorColumn, 6) << c.name << ": cursor kept";
      EXPECT_EQ(Screen.CursorRow, 7) << c.name << ": cursor kept";
    }
  }
}

// The window has ten columns and two rows, so 10,2 is its last cell: 11+9 and 21+1 give 20,22. The
// order of the cases matters, since a refused one is expected to keep the position of the last
// accepted one. The INT_MAX and INT_MIN cases catch a range check made only after the window's
// offset was added, which would overflow.
TEST_F(ConsoleModel, PlaceCursorRelativeIgnoredOutsideWindow) {
  DefineWindow(11, 21, 20, 22);
  struct { int column, row, expectColumn, expectRow; } cases[] = {
      {1, 1, 11, 21}, {10, 2, 20, 22}, {11, 1, 20, 22}, {1, 3, 20, 22}, {0, 1, 20, 22},
      {3, 0, 20, 22}, {4, 1, 14, 21}, {INT_MAX, 1, 14, 21}, {1, INT_MAX, 14, 21},
      {INT_MIN, INT_MIN, 14, 21},
  };
  for (const auto& c : cases) {
    PlaceCursor(c.column, c.row);
    EXPECT_EQ(Screen.CursorColumn, c.expectColumn) << c.column << "," << c.row;
    EXPECT_EQ(Screen.CursorRow, c.expectRow) << c.column << "," << c.row;
  }
}

// Bit 7 of an attribute is blink, bits 6 to 4 the background, bits 3 to 0 the foreground. Colour
// 19 is 16+3: foreground 3 with blink, so C7h becomes C3h, while plain 3 turns the blink off and
// gives 43h. 93h shows that bits above the fifth are ignored.
TEST_F(ConsoleModel, Foreground16AndUpBlinksKeepsBackground) {
  struct { int colour; std::uint8_t expected; } cases[] = {
      {0, 0x40}, {15, 0x4F}, {3, 0x43}, {16, 0xC0}, {19, 0xC3}, {31, 0xCF}, {0x93, 0xC3},
  };
  for (const auto& c : cases) {
    Screen.Attribute = 0xC7;  // blinking light grey on red
    SetForeground(c.colour);
    EXPECT_EQ(Screen.Attribute, c.expected) << "colour " << c.colour;
  }
}

// Colour 9 loses its fourth bit and counts as 1, so 03h becomes 13h. Blink survives: 8Eh with
// background 4 gives CEh.
TEST_F(ConsoleModel, BackgroundTakes3BitsKeepsTheRest) {
  struct { std::uint8_t before; int colour; std::uint8_t expected; } cases[] = {
      {0x0F, 1, 0x1F}, {0x8E, 4, 0xCE}, {0x7F, 0, 0x0F}, {0x03, 9, 0x13}, {0xF0, 7, 0xF0},
  };
  for (const auto& c : cases) {
    Screen.Attribute = c.before;
    SetBackground(c.colour);
    EXPECT_EQ(Screen.Attribute, c.expected);
  }
}

TEST_F(ConsoleModel, ClearWindowFillsOnlyItAndHomesCursor) {
  DefineWindow(1, 25, 80, 25);
  SetBackground(1);
  SetForeground(15);
  ClearWindow();
  EXPECT_EQ(AttributeAt(Screen, 1, 25), 0x1F);
  EXPECT_EQ(AttributeAt(Screen, 80, 25), 0x1F);
  // The row above the window still has the start attribute, so the clearing stayed inside.
  EXPECT_EQ(AttributeAt(Screen, 80, 24), 0x07);
  EXPECT_EQ(Screen.CursorColumn, 1);
  EXPECT_EQ(Screen.CursorRow, 25);
}

// ABCDE fills row 3 and FGHIJ row 4; the wrap after J scrolls the window once, and KL lands in the
// fresh row 4. The cursor is then two past column 11. Index 10 of the row text is column 11.
TEST_F(ConsoleModel, WritingWrapsAndScrollsWithinTheWindow) {
  DefineWindow(11, 3, 15, 4);  // five columns, two rows
  Write("ABCDEFGHIJKL");
  EXPECT_EQ(RowText(Screen, 3).substr(10, 5), "FGHIJ") << "first row scrolled away";
  EXPECT_EQ(RowText(Screen, 4).substr(10, 5), "KL   ");
  EXPECT_EQ(RowText(Screen, 2), std::string(80, ' ')) << "nothing above the window";
  EXPECT_EQ(RowText(Screen, 5), std::string(80, ' ')) << "nothing below the window";
  EXPECT_EQ(Screen.CursorColumn, 13);
  EXPECT_EQ(Screen.CursorRow, 4);
}

// The 80th character wraps the cursor to row 2 at once, without waiting for another one. The line
// feed then goes on to row 3, and row 2 stays empty.
TEST_F(ConsoleModel, FullWidthLineThenLineEndLeavesEmptyRow) {
  Write(std::string(80, 'x').c_str());
  Write("\r\n");
  EXPECT_EQ(Screen.CursorRow, 3);
  EXPECT_EQ(Screen.CursorColumn, 1);
  EXPECT_EQ(RowText(Screen, 2), std::string(80, ' '));
}

TEST_F(ConsoleModel, ScrollFillsNewRowInTheCurrentAttribute) {
  DefineWindow(1, 2, 80, 3);
  Write("one\r\ntwo");
  SetBackground(2);
  Write("\r\n");
  EXPECT_EQ(RowText(Screen, 2).substr(0, 3), "two");
  EXPECT_EQ(RowText(Screen, 3), std::string(80, ' '));
  // Background 2 with the foreground 7 from the start: the new row takes the attribute in force
  // when it scrolls in, not that of the text before it.
  EXPECT_EQ(AttributeAt(Screen, 40, 3), 0x27);
  EXPECT_EQ(RowText(Screen, 1), std::string(80, ' '));
}

TEST_F(ConsoleModel, ControlCharactersMoveCursorAndBellRings) {
  struct { const char* name; const char* text; int column, row; const char* rowText; } cases[] = {
      {"backspace moves left erasing nothing", "ab\b", 2, 1, "ab"},
      {"backspace stops at the left edge", "\b\b", 1, 1, "  "},
      {"carriage return to the left column", "abc\rX", 2, 1, "Xbc"},
      {"line feed keeps the column", "ab\ncd", 5, 2, "ab"},
      {"bell writes nothing", "a\ab", 3, 1, "ab"},
  };
  for (const auto& c : cases) {
    // Started anew so that text and cursor of the case before do not count. In the line feed case,
    // the cursor is in column 3 after "ab", keeps it on row 2, and "cd" takes it to 5.
    StartConsole(TestConsoleBackend);
    Write(c.text);
    EXPECT_EQ(Screen.CursorColumn, c.column) << c.name;
    EXPECT_EQ(Screen.CursorRow, c.row) << c.name;
    EXPECT_EQ(RowText(Screen, 1).substr(0, std::strlen(c.rowText)), c.rowText) << c.name;
  }
  // The bell of the last case must not add to the two counted here.
  StartConsole(TestConsoleBackend);
  Write("\a\a");
  EXPECT_EQ(Screen.BellsPending, 2u);
}

// An escape sequence is taken apart into cells: 1Bh, "[", "2" and "J" fill columns 1 to 4, so 01h
// comes in column 5 and 1Ah in column 6.
TEST_F(ConsoleModel, OtherControlBytesShowAsGlyphs) {
  Write("\x1b[2J\x01\x1a");
  EXPECT_EQ(CharAt(Screen, 1, 1), 0x1B);
  EXPECT_EQ(CharAt(Screen, 5, 1), 0x01);
  EXPECT_EQ(CharAt(Screen, 6, 1), 0x1A);
  EXPECT_EQ(Screen.CursorColumn, 7);
}

TEST_F(ConsoleModel, ShowImageCopiesAllKeepsWindowAndCursor) {
  std::uint8_t image[ScreenImageBytes];
  // As 7 is odd, any 256 bytes in a row are all different, so cells copied to a slightly wrong
  // place would fail the comparison.
  for (std::size_t i = 0; i < sizeof image; ++i) image[i] = static_cast<std::uint8_t>(i * 7);
  DefineWindow(1, 25, 80, 25);
  SetBackground(1);
  PlaceCursor(30, 1);
  std::uint8_t attribute = Screen.Attribute;
  ShowScreenImage(image);
  EXPECT_EQ(std::memcmp(Screen.Page, image, sizeof image), 0);
  EXPECT_EQ(Screen.WindowTop, 25);
  EXPECT_EQ(Screen.CursorColumn, 30);
  EXPECT_EQ(Screen.Attribute, attribute);
}

TEST(UpperCaseRule, MapsOnlyLowerCaseAsciiLetters) {
  for (int c = 0; c < 256; ++c) {
    auto expected = static_cast<std::uint8_t>((c >= 'a' && c <= 'z') ? c - 32 : c);
    EXPECT_EQ(UpperCase(static_cast<std::uint8_t>(c)), expected) << c;
  }
}

}  // namespace

namespace {

// A key's codes go into the queue whole or not at all: an extended key never
// leaves its 0 without its scan code.
TEST_F(ConsoleModel, QueuesAKeysCodesWholeOrNotAtAll) {
  struct {
    const char* name;
    std::size_t roomLeft;
    DosKey key;
    bool queued;
  } cases[] = {
      {"plain key, room for one", 1, PlainKey('C'), true},
      {"extended key, room for two", 2, {0x43, true}, true},
      {"extended key, room for one", 1, {0x43, true}, false},
      {"plain key, no room", 0, PlainKey('C'), false},
  };
  for (const auto& c : cases) {
    StartConsole(TestConsoleBackend);  // an empty queue
    while (KeyQueueRoom() > c.roomLeft) QueueKey('x');
    EXPECT_EQ(QueueDosKey(c.key), c.queued) << c.name;
    // An accepted extended key uses two places, a plain one uses one; a refused key must leave the
    // room as it was.
    EXPECT_EQ(KeyQueueRoom(), c.queued ? c.roomLeft - (c.key.Extended ? 2 : 1) : c.roomLeft) << c.name;
    if (!c.queued) continue;
    // The filler keys are ahead of the tested one. Their number is the capacity less the room that
    // was left, so this loop takes out just them.
    for (std::size_t filler = c.roomLeft; filler < KeyQueueCapacity; ++filler) GetKey();
    if (c.key.Extended) {
      // The 0 comes out first and announces the scan code that follows.
      EXPECT_EQ(GetKey(), 0) << c.name;
    }
    EXPECT_EQ(GetKey(), c.key.Code) << c.name;
  }
}

}  // namespace
