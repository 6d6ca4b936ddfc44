// Frames for the terminal: only what changed is sent, the cursor moves only
// where it is not, attributes carry over from frame to frame, and the looks
// follow the terminal's description.
#include <gtest/gtest.h>

#include <string>

#include "dos/screen_model.h"
#include "terminal/screen/frame_writer.h"

namespace {

// An xterm-like terminal with 256 colours, in a UTF-8 locale.
TerminalDescription FakeXterm() {
  // Everything starts null or zero, so a capability not set here, such as Down, Right or InsertOn,
  // counts as lacking until a test adds it.
  TerminalDescription terminal = {};
  // The %i adds one to both parameters, so this form takes the row and column counted from zero,
  // row first.
  terminal.MoveTo = "\033[%i%p1%d;%p2%dH";
  terminal.MoveToRow = "\033[%i%p1%dd";
  terminal.MoveToColumn = "\033[%i%p1%dG";
  terminal.Left = "\b";
  terminal.CarriageReturn = "\r";
  terminal.ResetLooks = "\033[m";
  terminal.SetForeground = "\033[38;5;%p1%dm";
  terminal.SetBackground = "\033[48;5;%p1%dm";
  terminal.Bold = "\033[1m";
  terminal.Blink = "\033[5m";
  terminal.Reverse = "\033[7m";
  terminal.LineDrawingOn = "\033(0";
  terminal.LineDrawingOff = "\033(B";
  // Pairs of a VT100 letter and the character to send for it. Only q, x and l are listed, so other
  // line-drawing letters have no character here.
  terminal.LineDrawingMap = "qqxxll";
  terminal.Clear = "\033[H\033[2J";
  terminal.ClearToEndOfLine = "\033[K";
  terminal.CursorHidden = "\033[?25l";
  terminal.CursorShown = "\033[?25h";
  terminal.Bell = "\a";
  terminal.EnterScreen = "\033[?1049h";
  terminal.LeaveScreen = "\033[?1049l";
  terminal.OriginalColours = "\033[39;49m";
  terminal.Colours = 256;
  terminal.BackgroundErase = true;
  terminal.AutoMargin = true;
  // With the delayed wrap the cursor waits at the last column until the next character, so the
  // bottom-right cell can be written without scrolling.
  terminal.LateWrap = true;
  terminal.Utf8 = true;
  return terminal;
}

// 256-colour numbers of the PC colours used here.
const std::string LightGrey = "248", Black = "16", Yellow = "227", Blue = "19", White = "231";
std::string Foreground(const std::string& colour) { return "\033[38;5;" + colour + "m"; }
std::string Background(const std::string& colour) { return "\033[48;5;" + colour + "m"; }
// Takes the column first, as Put does, but writes the row first: At(10, 5) is "\033[5;10H".
std::string At(int column, int row) { return "\033[" + std::to_string(row) + ";" + std::to_string(column) + "H"; }

// The Spill callback gets only bytes and a count, so what it receives has to be kept in a global.
// Start and NextFrame empty it, or one frame would leak into the next.
std::string Spilled;
void KeepSpilled(const char* bytes, std::size_t count) { Spilled.append(bytes, count); }

// Columns and rows count from 1. Text is not clipped at the end of the row, so callers must keep
// it within the line. The default attribute is that of the blank screen, so such text needs no
// colour change.
void Put(int column, int row, const std::string& text, std::uint8_t attribute = 0x07) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    std::size_t offset = CellOffset(column + static_cast<int>(at), row);
    Screen.Page[offset] = static_cast<std::uint8_t>(text[at]);
    Screen.Page[offset + 1] = attribute;
  }
}

class TerminalFrame : public ::testing::Test {
 protected:
  // Tests call this again after editing Description, since frames are built from the prepared
  // forms and not from the description itself. It leaves Description and Frame.Capacity as they
  // are.
  void SetUp() override {
    PrepareTerminalForms(Description, Terminal);
    ResetScreen();
    // A visible cursor would add its own placement to the end of each expected frame.
    Screen.CursorVisible = false;
    Shown = {};
    Shown.Columns = ScreenColumns;
    Shown.Rows = ScreenRows;
    Start();
  }

  // The terminal taken and the model's first picture drawn on it; where
  // that left the cursor does not matter to the cases.
  void Start() {
    AppendEnterScreen(Terminal, Shown, Frame);
    AppendScreen(Terminal, Shown, Frame);
    // Places count from 1, so 0, 0 matches none of them. The first motion of a case must then be a
    // full MoveTo, which keeps the expected bytes independent of the first picture.
    Shown.CursorColumn = 0;
    Shown.CursorRow = 0;
    Frame.Count = 0;
    Spilled.clear();
  }

  // AppendScreen also records in Shown what it sent, so a second call without a change to the
  // model gives an empty string.
  std::string NextFrame() {
    AppendScreen(Terminal, Shown, Frame);
    // Spilled bytes left the buffer earlier, so they go before those still in it.
    std::string bytes = Spilled + std::string(Frame.Bytes, Frame.Count);
    Frame.Count = 0;
    Spilled.clear();
    return bytes;
  }

  TerminalDescription Description = FakeXterm();
  TerminalForms Terminal;
  TerminalShadow Shown;
  char Bytes[16384];
  FrameBuffer Frame = {Bytes, sizeof Bytes, 0, KeepSpilled};
};

TEST_F(TerminalFrame, AnUnchangedScreenSendsNothing) { EXPECT_EQ(NextFrame(), ""); }

TEST_F(TerminalFrame, FirstPictureTakesScreenDrawsEveryCell) {
  Description.EnableLineDrawing = "\033)0";
  SetUp();
  // SetUp has already drawn the picture once. Entering again must make Shown forget it, or no
  // cells would follow the clear.
  AppendEnterScreen(Terminal, Shown, Frame);
  std::string frame = NextFrame();
  // The looks are reset before the clear because a terminal with BackgroundErase fills the cleared
  // screen with the current background.
  std::string start = "\033[?1049h\033)0\033[?25l\033[m\033[H\033[2J";
  ASSERT_EQ(frame.substr(0, start.size()), start);
  // The first row: blanks in light grey on black, with one erase.
  std::string firstRow = Foreground(LightGrey) + Background(Black) + "\033[K";
  EXPECT_EQ(frame.substr(start.size(), firstRow.size()), firstRow);
}

struct ChangeCase {
  const char* Name;
  void (*Change)();
  std::string Expected;
};

TEST_F(TerminalFrame, ChangedCellsGoWithLeastMotionAndLooks) {
  // The cheaper way wins. From column 2 to column 4, two blanks cost two bytes and "\033[4G" costs
  // four, so the gap is written over. Cells of another colour would need colour changes as well,
  // so that gap is jumped. After "AB" at column 5 the cursor is at 7, and one "\b" brings it to 6.
  // Attribute 0x87 has the blink bit; leaving it takes a full reset, which also loses both
  // colours, so they are sent again.
  const ChangeCase cases[] = {
      {"one cell: placed, then its glyph", [] { Put(10, 5, "A"); }, At(10, 5) + "A"},
      {"a run in a new colour: one colour change", [] { Put(26, 25, "Press", 0x0E); },
       At(26, 25) + Foreground(Yellow) + "Press"},
      {"a gap of two unchanged cells is written over", [] { Put(1, 1, "A"), Put(4, 1, "B"); },
       At(1, 1) + "A  B"},
      {"a wider gap is jumped along the row", [] { Put(1, 1, "A"), Put(6, 1, "B"); },
       At(1, 1) + "A\033[6G" + "B"},
      {"straight down: the row only", [] { Put(5, 3, "A"), Put(6, 4, "B"); }, At(5, 3) + "A\033[4dB"},
      {"down and back: the row and steps left", [] { Put(5, 3, "AB"), Put(6, 4, "C"); },
       At(5, 3) + "AB\033[4d\b" + "C"},
      {"a gap in another colour is jumped, not written", [] { Put(1, 1, "A", 0x0E), Put(4, 1, "B", 0x0E); },
       At(1, 1) + Foreground(Yellow) + "A\033[4GB"},
      {"to the first column of the next row", [] { Put(1, 1, "A", 0x1F), Put(1, 2, "x", 0x1F); },
       At(1, 1) + Foreground(White) + Background(Blue) + "A\033[2d\rx"},
      {"after the last column the place is not relied on", [] { Put(80, 1, "A"), Put(1, 2, "B"); },
       At(80, 1) + "A" + At(1, 2) + "B"},
      {"blink on, then off through a reset", [] { Put(1, 1, "A", 0x87), Put(2, 1, "B"); },
       At(1, 1) + "\033[5mA\033[m" + Foreground(LightGrey) + Background(Black) + "B"},
      {"code page 437 glyphs in UTF-8", [] { Put(1, 1, "\xC4\x01"); }, At(1, 1) + "\u2500\u263A"},
  };
  for (const ChangeCase& change : cases) {
    // Each case needs a blank screen and an unknown cursor place, or the cells of the case before
    // would show up as changes.
    SetUp();
    change.Change();
    EXPECT_EQ(NextFrame(), change.Expected) << change.Name;
    EXPECT_EQ(NextFrame(), "") << change.Name << ": sent again";
  }
}

// Where the terminal has a line feed that keeps the column and a step right
// by a number of columns, and perhaps no column of its own.
TEST_F(TerminalFrame, ShortestMotionChosenAmongTheWaysItHas) {
  struct MotionCase {
    const char* Name;
    bool ColumnOfItsOwn;  // hpa
    void (*Change)();
    std::string Expected;
  };
  // Each expected motion is the shortest in bytes. From column 2 to 11, "\033[9C" takes four and
  // "\033[11G" five. From row 12 to column 5 of row 13, "\n\r\033[4C" takes six and the full move
  // "\033[13;5H" seven.
  const MotionCase cases[] = {
      {"one row straight down: a line feed", true, [] { Put(5, 3, "A"), Put(6, 4, "B"); }, At(5, 3) + "A\nB"},
      {"the next row further left: a line feed and the column", true, [] { Put(20, 3, "A"), Put(6, 4, "B"); },
       At(20, 3) + "A\n\033[6GB"},
      {"a few columns right: the step is shorter than the column", true, [] { Put(1, 1, "A"), Put(11, 1, "B"); },
       At(1, 1) + "A\033[9CB"},
      {"without a column: to the first column, then right", false, [] { Put(29, 12, "A"), Put(5, 13, "B"); },
       At(29, 12) + "A\n\r\033[4CB"},
      {"without a column: to the first column, two blanks written again", false,
       [] { Put(29, 12, "A"), Put(3, 13, "B"); }, At(29, 12) + "A\n\r  B"},
  };
  for (const MotionCase& motion : cases) {
    // Starts afresh so that a MoveToColumn removed by one case is back for the next.
    Description = FakeXterm();
    Description.Down = "\n";
    Description.Right = "\033[%p1%dC";
    if (!motion.ColumnOfItsOwn) Description.MoveToColumn = nullptr;
    SetUp();
    motion.Change();
    EXPECT_EQ(NextFrame(), motion.Expected) << motion.Name;
    EXPECT_EQ(NextFrame(), "") << motion.Name << ": sent again";
  }
}

// Motions in forms our own writer does not take apart are formatted by
// terminfo, and still chosen by their length.
TEST_F(TerminalFrame, UnusualMotionsAreFormattedByTerminfo) {
  Description.MoveTo = "\033Y%p1%' '%+%c%p2%' '%+%c";  // the VT52's
  Description.MoveToRow = nullptr;
  Description.MoveToColumn = nullptr;
  SetUp();
  Put(10, 5, "A");
  Put(30, 6, "B");
  // This form has no %i and adds a blank's code, 32, to each number counted from zero. Row 5 gives
  // 4 + 32, '$', and column 10 gives 9 + 32, ')'.
  EXPECT_EQ(NextFrame(), "\033Y$)A\033Y%=B");
}

TEST_F(TerminalFrame, AttributesCarryOverToTheNextFrame) {
  Put(26, 25, "Press ANY KEY to continue...", 0x1E);
  NextFrame();
  Put(26, 25, "Press ANY KEY to continue...", 0x1F);
  std::string frame = NextFrame();
  // The cursor stayed on the row, the background stayed blue: one change.
  EXPECT_EQ(frame, "\033[26G" + Foreground(White) + "Press ANY KEY to continue...");
  // The frame takes 44 bytes: 5 for the motion, 11 for the colour and 28 for the text.
  EXPECT_LE(frame.size(), 64u);
}

TEST_F(TerminalFrame, VisibleCursorPlacedShownOnlyOnChange) {
  Screen.CursorVisible = true;
  Screen.CursorColumn = 10;
  Screen.CursorRow = 7;
  EXPECT_EQ(NextFrame(), At(10, 7) + "\033[?25h");
  EXPECT_EQ(NextFrame(), "");
  // Writing at column 10, where the cursor stands, moves it to 11 by itself, so the model's new
  // place needs no motion.
  Put(10, 7, "Y");
  Screen.CursorColumn = 11;
  EXPECT_EQ(NextFrame(), "Y") << "the cursor is already where the model has it";
  Screen.CursorVisible = false;
  EXPECT_EQ(NextFrame(), "\033[?25l");
  Put(1, 1, "A");
  EXPECT_EQ(NextFrame(), "\033[1d\rA") << "a hidden cursor is not placed";
}

TEST_F(TerminalFrame, RowEndBlanksAreErasedInTheBackground) {
  Put(1, 3, "Line 1 of the editorial", 0x03);
  NextFrame();
  // 23 blanks cover the whole text, so the row is blank from column 1 to its end and one erase
  // replaces them all.
  Put(1, 3, std::string(23, ' '), 0x03);
  EXPECT_EQ(NextFrame(), "\r\033[K") << "cyan on black: black is the current background";
  Put(1, 3, "Zantrel", 0x0E);
  NextFrame();
  Put(1, 3, std::string(7, ' '), 0x07);
  EXPECT_EQ(NextFrame(), "\r\033[K") << "the foreground of erased blanks does not show";
  // A terminal wider than the picture would colour the rest of its line.
  Put(1, 3, "Line 1 of the editorial", 0x03);
  NextFrame();
  Shown.Columns = 100;
  Put(1, 3, std::string(23, ' '), 0x03);
  EXPECT_EQ(NextFrame(), "\r" + std::string(23, ' '));
}

TEST_F(TerminalFrame, LineDrawingWithoutUtf8UsesTerminalsSet) {
  Description.Utf8 = false;
  SetUp();
  // The literal is split because 'a' is a hexadecimal digit and would otherwise be read as part of
  // the escape before it.
  Put(1, 1, "\xC4\xC4" "a\xDA\xC5");
  // The map has no plus (n): its stand-in is plain.
  EXPECT_EQ(NextFrame(), At(1, 1) + "\033(0qq\033(Ba\033(0l\033(B+");
  Put(1, 1, "\xB3");
  EXPECT_EQ(NextFrame(), "\r\033(0x") << "line drawing stays on while it is not left";
}

TEST_F(TerminalFrame, NoLateWrapOrWayAroundItCornerIsSkipped) {
  Description.LateWrap = false;
  SetUp();
  // "A" lands in column 79 and "B" in the corner. Writing the corner would wrap at once and scroll
  // the picture, so only "A" is expected.
  Put(79, 25, "AB");
  EXPECT_EQ(NextFrame(), At(79, 25) + "A");
}

// Automatic margins without the delayed wrap: the bottom-right cell written
// with the margins off, or one column to the left and pushed into the corner
// by inserting its neighbour before it.
TEST_F(TerminalFrame, NoLateWrapCornerIsWrittenTheWaysItHas) {
  struct CornerCase {
    const char* Name;
    void (*Ways)(TerminalDescription&);
    std::string Expected;
  };
  // In the insert cases "A" goes to column 79, "\b" steps back and "B" overwrites it. After
  // another "\b", inserting at 79 pushes "B" into column 80 and "A" takes its place again. Nothing
  // is written in column 80 itself, so nothing wraps.
  const CornerCase cases[] = {
      {"margins off", [](TerminalDescription& t) { t.MarginsOff = "\033[?7l", t.MarginsOn = "\033[?7h"; },
       At(79, 25) + "A\033[?7lB\033[?7h"},
      {"insert mode", [](TerminalDescription& t) { t.InsertOn = "\033[4h", t.InsertOff = "\033[4l"; },
       At(79, 25) + "A\bB\b\033[4hA\033[4l"},
      {"one blank inserted", [](TerminalDescription& t) { t.InsertBlank = "\033[@"; }, At(79, 25) + "A\bB\b\033[@A"},
      {"blanks inserted, one of them", [](TerminalDescription& t) { t.InsertBlanks = "\033[%p1%d@"; },
       At(79, 25) + "A\bB\b\033[1@A"},
  };
  for (const CornerCase& corner : cases) {
    Description = FakeXterm();
    Description.LateWrap = false;
    // The ways must be added before SetUp, which prepares the forms from them.
    corner.Ways(Description);
    SetUp();
    Put(79, 25, "AB");
    EXPECT_EQ(NextFrame(), corner.Expected) << corner.Name;
    EXPECT_EQ(NextFrame(), "") << corner.Name << ": sent again";
  }
}

TEST_F(TerminalFrame, EightColoursUseBoldMonochromeReverse) {
  Description.Colours = 8;
  Description.SetForeground = "\033[3%p1%dm";
  Description.SetBackground = "\033[4%p1%dm";
  SetUp();
  // 0x1E is foreground 14 on background 1. With eight colours 14 becomes bold and ANSI 3, and
  // background 1 becomes ANSI 4.
  Put(1, 1, "A", 0x1E);
  EXPECT_EQ(NextFrame(), At(1, 1) + "\033[1m\033[33m\033[44mA");
  // Without a way to set the foreground the terminal counts as monochrome, although Colours is
  // still 8. The blue background then shows as reverse.
  Description.SetForeground = nullptr;
  SetUp();
  Put(1, 1, "A", 0x1E);
  EXPECT_EQ(NextFrame(), At(1, 1) + "\033[1m\033[7mA");
}

TEST_F(TerminalFrame, FrameLargerThanBufferStillGoesOutWhole) {
  Put(1, 1, std::string(80, 'x'), 0x1E);
  std::string whole = NextFrame();
  SetUp();
  // Seven bytes are fewer than one colour sequence, which takes 11 for yellow, so even a sequence
  // has to survive being split between spills.
  Frame.Capacity = 7;
  Put(1, 1, std::string(80, 'x'), 0x1E);
  EXPECT_EQ(NextFrame(), whole);
}

TEST_F(TerminalFrame, TheSizeNoticeFitsTheLine) {
  Shown.Columns = 20;
  Shown.Rows = 10;
  AppendSizeNotice(Terminal, Shown, Frame);
  EXPECT_EQ(std::string(Frame.Bytes, Frame.Count), "\033[m\033[H\033[2JEnlarge to 80\u00D725");
  Frame.Count = 0;
  Shown.Columns = 60;
  Description.Utf8 = false;
  // Only the forms are prepared again, since SetUp would put Shown back to the full size.
  PrepareTerminalForms(Description, Terminal);
  AppendSizeNotice(Terminal, Shown, Frame);
  EXPECT_EQ(std::string(Frame.Bytes, Frame.Count), "\033[m\033[H\033[2JEnlarge the terminal to 80x25 (now 60x10)");
}

TEST_F(TerminalFrame, LeaveResetsLooksShowsCursorNoPadding) {
  // "$<5>" is terminfo's notation for a delay and must not reach the terminal as text.
  // AppendLeaveScreen reads the description itself, so no SetUp is needed after this edit.
  Description.LeaveScreen = "\033[?1049l$<5>";
  AppendLeaveScreen(Description, Frame);
  EXPECT_EQ(std::string(Frame.Bytes, Frame.Count), "\033[m\033[39;49m\033[?25h\033[?1049l");
}

// A buffer without Spill keeps what fits and drops the rest, unharmed.
TEST_F(TerminalFrame, BufferWithoutSpillKeepsWhatFits) {
  Frame.Spill = nullptr;
  Frame.Capacity = 10;
  AppendLeaveScreen(Description, Frame);
  // Three bytes of reset and seven of the eight for the original colours fill the ten, so the cut
  // may fall inside a sequence.
  EXPECT_EQ(std::string(Frame.Bytes, Frame.Count), "\033[m\033[39;49");
}

}  // namespace
