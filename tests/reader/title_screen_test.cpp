// The title and credits page through the test console's virtual clock: what
// each pause shows, the prompt's colour cycle, the key it leaves waiting for
// the editorial, and a printer failure left pending from start-up.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "dos/program_end.h"
#include "reader/shell_state.h"
#include "reader/title_screen.h"
#include "support/test_support.h"

namespace {

// Tells a normal return of TitleScreen from the exit code that CallUntilEnd gives when the program
// ended inside it.
constexpr int Returned = RoutineReturned;
constexpr std::uint8_t Blank = 0x07;  // light grey on black, as the console starts
const std::string Prompt = "Press ANY KEY to continue...";

// Runs TitleScreen alone with these keys; Returned when it came back.
int Title(std::vector<ScriptedKey> keys, int pendingError = 0) {
  LoadScript(std::move(keys));
  ResetProgramEnd();
  ResetShellState();
  StartConsole(TestConsoleBackend);
  SetBackground(0);
  // Set after the console and the state are reset, so that the first thing TitleScreen writes is
  // what meets the error.
  if (pendingError != 0) SetPendingIoError(pendingError);
  return CallUntilEnd(TitleScreen);
}

// A text the title writes, and the pause (0 to 3) before which it is on screen.
struct Piece {
  int FirstPause;
  int Column, Row;
  const char* Chars;
  std::uint8_t Attribute;
};

// The name's pieces join without gaps: "antrel" fills columns 26 to 31, "   O" 32 to 35, and
// "skin" starts at 36. The leading blanks belong to the piece and take its colour, which the
// attribute checks would notice. The \x82 is one byte and so one cell.
constexpr Piece TitlePieces[] = {
    {0, 25, 8, "Z", 0x0E},
    {0, 26, 8, "antrel", 0x03},
    {1, 32, 8, "   O", 0x0E},
    {1, 36, 8, "skin", 0x03},
    {2, 40, 8, "   P", 0x0E},
    {2, 44, 8, "elvane...", 0x03},
    {3, 26, 11, "Your Editor: ", 0x03},
    {3, 39, 11, "Ren\x82 Quillfeather", 0x0B},
    {3, 1, 15, "        ZOP User interface written by: ", 0x03},
    {3, 40, 15, "Corwin Ashdale", 0x0A},
    {3, 54, 15, " of Tinker Softworks.", 0x03},
    {3, 1, 16, "Call Tinker Softworks: Midnight Tinker BBS, (414) 555-0167, FidoNet 1:555/801.",
     0x03},
};

// Row r of the screen is at index r - 1. Attributes are kept as one character per cell, so a whole
// row of colours can be compared as a string.
struct ExpectedScreen {
  std::string Chars[ScreenRows];
  std::string Attributes[ScreenRows];
};

// Rows 1-24 as they stand before the given pause; row 25 left blank.
ExpectedScreen TitleBeforePause(int pause) {
  ExpectedScreen screen;
  for (int row = 0; row < ScreenRows; ++row) {
    screen.Chars[row] = std::string(ScreenColumns, ' ');
    screen.Attributes[row] = std::string(ScreenColumns, static_cast<char>(Blank));
  }
  for (const Piece& piece : TitlePieces) {
    // Pieces stay on screen once written, so the picture builds up: before pause 1 it holds the
    // pieces of pauses 0 and 1, before pause 3 all of them.
    if (piece.FirstPause > pause) continue;
    std::string chars = piece.Chars;
    // Replaces as many characters as it puts in, so the row keeps its 80 columns.
    screen.Chars[piece.Row - 1].replace(piece.Column - 1, chars.size(), chars);
    screen.Attributes[piece.Row - 1].replace(piece.Column - 1, chars.size(), chars.size(),
                                             static_cast<char>(piece.Attribute));
  }
  return screen;
}

// Gives colours in the same form as ExpectedScreen.Attributes, one character per column from the
// left.
std::string RowAttributes(const ScreenModel& model, int row) {
  std::string attributes;
  for (int column = 1; column <= ScreenColumns; ++column) {
    attributes += static_cast<char>(AttributeAt(model, column, row));
  }
  return attributes;
}

// lastRow is one less than ScreenRows while the prompt is up, because TitleBeforePause leaves row
// 25 blank.
void ExpectRows(const ScreenModel& model, const ExpectedScreen& expected, int lastRow,
                const std::string& when) {
  for (int row = 1; row <= lastRow; ++row) {
    EXPECT_EQ(RowText(model, row), expected.Chars[row - 1]) << when << ", row " << row;
    EXPECT_EQ(RowAttributes(model, row), expected.Attributes[row - 1])
        << when << ", colours of row " << row;
  }
}

// The fixed pauses add up to 5000 ms and each pass of the prompt takes 50 ms, so 28 passes end at
// 5000 + 28 * 50 = 6400 ms.
std::vector<std::int64_t> PausesWithPasses(int passes) {
  std::vector<std::int64_t> pauses = {1000, 1000, 1000, 2000};
  pauses.insert(pauses.end(), passes, 50);
  return pauses;
}

// The prompt colour of each pass: the foreground of the prompt's first cell.
std::vector<int> PromptColours() {
  std::vector<int> colours;
  // The first four snapshots belong to the name and the credits; index 4 is the prompt's first
  // pass.
  for (std::size_t i = 4; i < TestConsole.PauseScreens.size(); ++i) {
    colours.push_back(AttributeAt(TestConsole.PauseScreens[i].Model, 26, 25) & 0x0F);
  }
  return colours;
}

TEST(TitleScreen, NameWordByWordThenCreditsOnRows11To16) {
  ASSERT_EQ(Title(KeysAt(0, "x")), Returned);
  // Stops the test before the loop indexes the snapshots if there are fewer than four.
  ASSERT_GE(TestConsole.PauseScreens.size(), 4u);
  // A snapshot is taken as its pause begins, so these are the sums of the pauses before it.
  const std::int64_t startsAt[] = {0, 1000, 2000, 3000};
  for (int pause = 0; pause < 4; ++pause) {
    const ScreenSnapshot& shot = TestConsole.PauseScreens[pause];
    std::string when = "before pause " + std::to_string(pause + 1);
    EXPECT_EQ(shot.AtMs, startsAt[pause]) << when;
    ExpectRows(shot.Model, TitleBeforePause(pause), ScreenRows, when);
  }
  const ScreenModel& credits = TestConsole.PauseScreens[3].Model;
  EXPECT_EQ(credits.CursorColumn, 1) << "the contact sentence ends its row without a wrap";
  EXPECT_EQ(credits.CursorRow, 17);
}

// A key never shortens a pause: typed at 1500 ms, it still lets the name, the credits and one pass
// run in full. The prompt looks for a key when a pass ends, so 5050 ms is just in time for the
// first pass, while 5051 ms costs a second one.
TEST(TitleScreen, PausesRunInFullAndPromptEndsOnWaitingKey) {
  struct Case {
    const char* name;
    std::int64_t keyAtMs;
    int passes;
  } cases[] = {
      {"key waiting from the start", 0, 1},
      {"key typed during the name", 1500, 1},
      {"key typed as the first pass ends", 5050, 1},
      {"key typed during the second pass", 5051, 2},
      {"key typed as the 28th pass ends", 6400, 28},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Title(KeysAt(c.keyAtMs, "k")), Returned) << c.name;
    EXPECT_EQ(TestConsole.Pauses, PausesWithPasses(c.passes)) << c.name;
    // Checked before GetKey below, which takes the key itself.
    EXPECT_TRUE(TestConsole.KeyReads.empty()) << c.name << ": no key read";
    ASSERT_TRUE(KeyAvailable()) << c.name << ": the key still waits";
    EXPECT_EQ(GetKey(), 'k') << c.name;
  }
}

TEST(TitleScreen, WaitingKeyShowsPromptOnceGreenOnBlueRow) {
  ASSERT_EQ(Title(KeysAt(0, "x")), Returned);
  ASSERT_EQ(TestConsole.PauseScreens.size(), 5u);
  const ScreenSnapshot& pass = TestConsole.PauseScreens[4];
  EXPECT_EQ(pass.AtMs, 5000);
  ExpectRows(pass.Model, TitleBeforePause(3), ScreenRows - 1, "during the prompt");
  std::string row25(ScreenColumns, ' ');
  // Index 25 is column 26. The prompt has 28 characters, so it ends at column 53.
  row25.replace(25, Prompt.size(), Prompt);
  EXPECT_EQ(RowText(pass.Model, 25), row25);
  for (int column = 1; column <= ScreenColumns; ++column) {
    bool inPrompt = column >= 26 && column <= 53;
    // 12h is green on blue. The rest of the row is 13h: foreground 3, left from the last credits
    // piece, on the new blue background. So the row is cleared before the prompt's own colour is
    // set.
    EXPECT_EQ(AttributeAt(pass.Model, column, 25), inPrompt ? 0x12 : 0x13)
        << "column " << column << ": prompt green, the cleared row blue";
  }
}

TEST(TitleScreen, PromptColoursRun2To15ThenStartAgainAt2) {
  // 6400 ms gives 28 passes, exactly two rounds of the 14 colours from 2 to 15.
  ASSERT_EQ(Title(KeysAt(6400, "k")), Returned);
  std::vector<int> expected;
  for (int cycle = 0; cycle < 2; ++cycle) {
    for (int colour = 2; colour <= 15; ++colour) expected.push_back(colour);
  }
  EXPECT_EQ(PromptColours(), expected);
  for (std::size_t i = 4; i < TestConsole.PauseScreens.size(); ++i) {
    const ScreenModel& pass = TestConsole.PauseScreens[i].Model;
    EXPECT_EQ(RowText(pass, 25).substr(25, Prompt.size()), Prompt) << "pass " << i - 3;
    // 70h keeps only the background bits, and 10h there is blue. The foreground may differ from
    // pass to pass.
    EXPECT_EQ(AttributeAt(pass, 1, 25) & 0x70, 0x10) << "pass " << i - 3 << ": row blue";
    EXPECT_EQ(AttributeAt(pass, 80, 25) & 0x70, 0x10) << "pass " << i - 3 << ": row blue";
  }
}

TEST(TitleScreen, NoKeyPromptCyclesNeverTurningBlueOrBlack) {
  EXPECT_EQ(Title({}), ScriptExhaustedExitCode) << "ended only by the test console's limit";
  EXPECT_GT(TestConsole.NowMs, 60000);
  std::vector<int> colours = PromptColours();
  // Beyond 60000 ms there are at least (60000 - 5000) / 50 = 1100 passes, enough for many rounds
  // of the colours.
  ASSERT_GT(colours.size(), 1000u);
  for (std::size_t pass = 0; pass < colours.size(); ++pass) {
    // Counting from 0, pass 13 has colour 15 and pass 14 is back at 2, so black (0) and the row's
    // own blue (1) never come up.
    ASSERT_EQ(colours[pass], 2 + static_cast<int>(pass % 14)) << "pass " << pass + 1;
  }
}

// After three passes the colours were 2, 3 and 4, and the index is still 4, the colour on screen.
// After 28 passes the colour is 15 but the index is already 1, so that one step further gives 2
// again.
TEST(TitleScreen, LeavesBottomRowWindowBlueAndLastColour) {
  struct Case {
    std::int64_t keyAtMs;
    std::uint8_t attribute;
    int colorIndex;
  } cases[] = {
      {5150, 0x14, 4},  // three passes: red
      {6400, 0x1F, 1},  // 28 passes: white, the index back to 1
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Title(KeysAt(c.keyAtMs, "k")), Returned);
    // The window is left as row 25 alone, so what is written next stays in that row until the
    // window is changed.
    EXPECT_EQ(Screen.WindowLeft, 1);
    EXPECT_EQ(Screen.WindowTop, 25);
    EXPECT_EQ(Screen.WindowRight, 80);
    EXPECT_EQ(Screen.WindowBottom, 25);
    EXPECT_EQ(Screen.Attribute, c.attribute) << "key at " << c.keyAtMs;
    EXPECT_EQ(ShellState.ColorIndex, c.colorIndex) << "key at " << c.keyAtMs;
    EXPECT_EQ(RowText(Screen, 25).substr(25, Prompt.size()), Prompt);
    EXPECT_EQ(AttributeAt(Screen, 26, 25), c.attribute) << "the prompt still shown";
    // The prompt starts at column 26 and is 28 characters long, which leaves the cursor at column
    // 54.
    EXPECT_EQ(Screen.CursorColumn, 54);
    EXPECT_EQ(Screen.CursorRow, 25);
  }
}

TEST(TitleScreen, StartUpPrinterFailureEndsAtFirstLetter) {
  EXPECT_EQ(Title(KeysAt(0, "x"), 13), 13);
  EXPECT_TRUE(TestConsole.Pauses.empty()) << "nothing after the first write";
  std::string row8 = RowText(Screen, 8);
  EXPECT_EQ(row8.find('Z'), std::string::npos) << "the initial is not shown";
  // Index 24 is column 25, where TitlePieces puts the first letter; "Runtime error 13:" is 17
  // characters long.
  EXPECT_EQ(row8.substr(24, 17), "Runtime error 13:") << "the report where the Z would be";
  EXPECT_EQ(std::string(LastMessage()).substr(0, 17), "Runtime error 13:");
  for (int row = 1; row <= ScreenRows; ++row) {
    // Row 8 holds the report. The other rows must be blank, which shows that neither the credits
    // nor the prompt was written.
    if (row == 8) continue;
    EXPECT_EQ(RowText(Screen, row), std::string(80, ' ')) << "row " << row;
  }
}

// Whole runs: the key that ends the title page is the editorial's first command.
const std::string MidFilePrompt =
    "Press \"C\" to continue, \"E\" to Exit file or \"P\" to Print file...";
const std::string EndPrompt = "Press \"E\" to Exit file or \"P\" to Print file...";

// Looks at one row at a time, so a text that wraps onto the next row is not found.
bool ScreenShows(const ScreenModel& model, const std::string& text) {
  for (int row = 1; row <= ScreenRows; ++row) {
    if (RowText(model, row).find(text) != std::string::npos) return true;
  }
  return false;
}

// The title ran before the editorial: its four pauses, then four passes of
// the prompt until the key typed at 5200 ms.
void ExpectTitleRanFirst() {
  std::vector<std::int64_t> title = PausesWithPasses(4);
  // Guards the range taken below from running past the end. A failure here leaves only this
  // helper; the calling test goes on.
  ASSERT_GE(TestConsole.Pauses.size(), title.size());
  EXPECT_EQ(std::vector<std::int64_t>(TestConsole.Pauses.begin(),
                                      TestConsole.Pauses.begin() + title.size()),
            title);
}

class TitleKeyPassedOn : public ::testing::Test {
 protected:
  IssueDirectory directory;
};

TEST_F(TitleKeyPassedOn, CTurnsTheEditorialsFirstPage) {
  directory.Write("README.007", NumberedLines(30));
  // The script has no key after the c, so the run ends waiting at the second page's prompt.
  EXPECT_EQ(RunWithKeys(KeysAt(5200, "c")), ScriptExhaustedExitCode);
  ASSERT_EQ(TestConsole.KeyReads.size(), 1u);
  const ScreenModel& firstPage = TestConsole.KeyReads[0].Model;
  EXPECT_TRUE(ScreenShows(firstPage, MidFilePrompt));
  EXPECT_EQ(RowText(firstPage, 3).substr(0, 6), "Line 1");
  EXPECT_EQ(RowText(Screen, 3).substr(0, 7), "Line 22") << "the second page at once";
  EXPECT_TRUE(ScreenShows(Screen, EndPrompt));
  ExpectTitleRanFirst();
}

TEST_F(TitleKeyPassedOn, ELeavesTheEditorialAfterPageOne) {
  directory.Write("README.007", NumberedLines(30));
  RunWithKeys(KeysAt(5200, "e"));
  ASSERT_GE(TestConsole.KeyReads.size(), 1u);
  EXPECT_TRUE(ScreenShows(TestConsole.KeyReads[0].Model, MidFilePrompt));
  // Looks at each screen on which a key was read, and the checks after it look at the final one,
  // so a second page that was soon covered again would still be noticed.
  for (const ScreenSnapshot& read : TestConsole.KeyReads) {
    EXPECT_FALSE(ScreenShows(read.Model, "Line 22")) << "no second page";
  }
  EXPECT_FALSE(ScreenShows(Screen, "Line 22"));
  EXPECT_FALSE(ScreenShows(Screen, EndPrompt));
  ExpectTitleRanFirst();
}

TEST_F(TitleKeyPassedOn, ShortEditorialDropsItAtTheEndPrompt) {
  // 20 lines fit on one page, so the end prompt comes without a mid-file prompt that could have
  // used the key.
  directory.Write("README.007", NumberedLines(20));
  EXPECT_EQ(RunWithKeys(KeysAt(5200, "e")), ScriptExhaustedExitCode)
      << "the end prompt still waits: the E was discarded";
  EXPECT_TRUE(ScreenShows(Screen, EndPrompt));
  EXPECT_EQ(RowText(Screen, 22).substr(0, 7), "Line 20");
  ExpectTitleRanFirst();
}

TEST_F(TitleKeyPassedOn, POpensThePrintDialogue) {
  directory.Write("README.007", NumberedLines(30));
  ResetTestPrinter();  // ready
  int exitCode = RunWithKeys(KeysAt(5200, "p"));
  EXPECT_EQ(exitCode, ScriptExhaustedExitCode) << "the dialogue waits for S, F or Q";
  EXPECT_TRUE(ScreenShows(Screen,
                          "Press \"S\" to Print Screen ,\"F\" to Print File or \"Q\" to Quit..."));
  ExpectTitleRanFirst();
}

TEST_F(TitleKeyPassedOn, UnopenablePrinterStopsAtFirstLetter) {
  directory.Write("README.007", NumberedLines(30));
  ResetTestPrinter();
  TestPrinter.OpenError = ENOENT;
  int exitCode = RunWithKeys(KeysAt(0, "e"));
  // TestPrinter is shared by the tests, so the error is withdrawn before the checks; a later test
  // that does not reset the printer would otherwise still meet it.
  TestPrinter.OpenError = 0;
  // The errno value of the failed open becomes the exit code and also the number in the report.
  EXPECT_EQ(exitCode, ENOENT);
  std::string report = "Runtime error " + std::to_string(ENOENT) + ":";
  EXPECT_EQ(RowText(Screen, 8).substr(24, report.size()), report);
  EXPECT_FALSE(ScreenShows(Screen, "Z"));
  EXPECT_TRUE(TestConsole.Pauses.empty());
  EXPECT_FALSE(Screen.CursorVisible) << "the cursor stays hidden";
}

}  // namespace
