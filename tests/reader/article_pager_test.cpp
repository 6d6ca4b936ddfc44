// The pager on its own, through the test console: pages of 21 lines, the
// status line, the prompts and their keys, PageBuffer, the missing-file report.
#include <gtest/gtest.h>

#include <string>

#include "dos/program_end.h"
#include "reader/article_pager.h"
#include "reader/shell_state.h"
#include "support/test_support.h"

namespace {

// What CallUntilEnd answers for a routine that came back by itself; it differs from an exit code
// such as 0 or 255, so the tests can tell a return from an end.
constexpr int Returned = RoutineReturned;
const std::string MidFilePrompt =
    "Press \"C\" to continue, \"E\" to Exit file or \"P\" to Print file...";
const std::string EndPrompt = "Press \"E\" to Exit file or \"P\" to Print file...";

// Runs ViewFile on one file with these keys; Returned when it came back.
int View(const char* name, std::vector<ScriptedKey> keys) {
  // Script, shell state and console are set up anew on every call, so a test can view several
  // files in turn. The file name is put in after the shell state is reset.
  LoadScript(std::move(keys));
  ResetProgramEnd();
  ResetShellState();
  StartConsole(TestConsoleBackend);
  ShellState.CurrentFile.Assign(name);
  // An EndProgram inside the pager comes back here as its exit code instead of ending the test
  // process.
  return CallUntilEnd(ViewFile);
}

// The keys one by one, 100 ms apart, the first at 100 ms.
std::vector<ScriptedKey> KeysEvery100Ms(const std::string& bytes) {
  // Keys that are spread out in time come one after another, while keys that are all due at 0
  // count as typed ahead and are discarded at the end of the file. "CCE" gives 100, 200 and 300
  // ms.
  std::vector<ScriptedKey> keys;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    keys.push_back({static_cast<std::int64_t>(100 * (i + 1)), static_cast<std::uint8_t>(bytes[i])});
  }
  return keys;
}

// The column counts from 1, as on the screen. The 46 characters of EndPrompt at column 18 leave 17
// blanks on either side. The text has to fit behind its column, or the row grows past 80 and
// matches nothing.
std::string Padded(const std::string& text, std::size_t column = 1) {
  std::string row(80, ' ');
  row.replace(column - 1, text.size(), text);
  return row;
}

// The screen as it was at key read n, counted from 0. at() throws when there were fewer reads, so
// a missing read fails the test rather than reading past the end.
const ScreenModel& ReadNumber(std::size_t n) { return TestConsole.KeyReads.at(n).Model; }

// The slot's own length bounds the text; it is not taken as ending with a 0 byte.
std::string Slot(int n) {
  const auto& slot = ShellState.PageBuffer[n];
  return std::string(reinterpret_cast<const char*>(slot.Chars), slot.Length);
}

// The test framework makes a new object for each test, and with it a new directory, so files of
// one test are not found by another.
class Pager : public ::testing::Test {
 protected:
  IssueDirectory directory;
};

TEST_F(Pager, FirstPageShowsStatus21LinesAndMidFilePrompt) {
  directory.Write("FILE1.007", NumberedLines(30));
  ASSERT_EQ(View("FILE1.007", KeysAt(0, "E")), Returned);
  const ScreenModel& screen = ReadNumber(0);
  EXPECT_EQ(RowText(screen, 1), Padded("File being viewed -- FILE1.007"));
  EXPECT_EQ(AttributeAt(screen, 1, 1), 0x4F) << "label white on red";
  // The label with its last blank takes 21 columns, so the name begins in column 22.
  EXPECT_EQ(AttributeAt(screen, 22, 1), 0x4E) << "name yellow on red";
  // Only the background bits are compared here, because the foreground of a blank cell does not
  // show.
  EXPECT_EQ(AttributeAt(screen, 80, 1) & 0x70, 0x40) << "row red to its end";
  EXPECT_EQ(RowText(screen, 2), Padded(""));
  for (int line = 1; line <= 21; ++line) {
    EXPECT_EQ(RowText(screen, line + 2), Padded("Line " + std::to_string(line)));
    EXPECT_EQ(AttributeAt(screen, 1, line + 2), 0x03) << "cyan on black";
  }
  EXPECT_EQ(RowText(screen, 24), Padded(""));
  EXPECT_EQ(RowText(screen, 25), Padded(MidFilePrompt, 10));
  EXPECT_EQ(AttributeAt(screen, 10, 25), 0x1F) << "white on blue";
  EXPECT_EQ(AttributeAt(screen, 1, 25) & 0x70, 0x10) << "the whole row blue";
  EXPECT_EQ(ShellState.LastKey, 'E');
  EXPECT_EQ(ShellState.ViewHandle.Handle, -1) << "closed on return";
  EXPECT_EQ(Screen.WindowTop, 25) << "returns in the prompt row";
}

// A page of exactly 21 lines still gets the mid-file prompt, even if nothing follows it. That is
// why 21 lines need a C to reach an empty last page, and 42 lines need two.
TEST_F(Pager, LaterPagesAndTheEndPromptFollowTheFileLength) {
  struct Case {
    const char* name;
    int lines;
    std::string keys;
    int readsBeforeEnd;      // key reads made at mid-file prompts
    int lastPageFirstLine;   // 0: the last page is empty
    int lastPageLines;
  } cases[] = {
      {"22 lines: line 22 alone", 22, "CE", 1, 22, 1},
      {"21 lines: C gives an empty last page", 21, "CE", 1, 0, 0},
      {"42 lines: two full pages, then empty", 42, "CCE", 2, 0, 0},
      {"10 lines: end prompt at once", 10, "E", 0, 1, 10},
      {"empty file", 0, "E", 0, 0, 0},
  };
  for (const auto& c : cases) {
    directory.Write("F.007", NumberedLines(c.lines));
    ASSERT_EQ(View("F.007", KeysEvery100Ms(c.keys)), Returned) << c.name;
    const ScreenModel& last = TestConsole.KeyReads.back().Model;
    // The one read more is the E that leaves the end prompt.
    ASSERT_EQ(TestConsole.KeyReads.size(), static_cast<std::size_t>(c.readsBeforeEnd + 1)) << c.name;
    EXPECT_EQ(RowText(last, 25), Padded(EndPrompt, 18)) << c.name;
    for (int row = 2; row <= 24; ++row) {
      // Row 3 holds the first line of the page. Row 2 gives -1 and rows past the last line give an
      // index too large, so both are expected to be empty.
      int index = row - 3;
      std::string expected = (index >= 0 && index < c.lastPageLines)
                                 ? "Line " + std::to_string(c.lastPageFirstLine + index) : "";
      EXPECT_EQ(RowText(last, row), Padded(expected)) << c.name << " row " << row;
    }
    for (int slot = 0; slot < PageBufferSlots; ++slot) {
      std::string expected = slot < c.lastPageLines
                                 ? "Line " + std::to_string(c.lastPageFirstLine + slot) : "";
      EXPECT_EQ(Slot(slot), expected) << c.name << " slot " << slot;
    }
  }
}

// 50 lines make pages of 21, 21 and 8, so ViewPage ends at 3 however many more C keys come. An
// empty last page counts as a page, too.
TEST_F(Pager, ViewPageCountsThePagesTurnedOnly) {
  struct Case {
    const char* name;
    int lines;
    std::string keys;
    int page;  // ViewPage once the pager has returned
  } cases[] = {
      {"the first page", 50, "E", 1},
      {"two turns reach the end page", 50, "CCE", 3},
      {"C at the end page turns nothing", 50, "CCCCE", 3},
      {"keys that are no C turn nothing", 50, "XQCE", 2},
      {"an empty last page after 21 lines", 21, "CE", 2},
      {"an empty file", 0, "E", 1},
  };
  for (const auto& c : cases) {
    directory.Write("F.007", NumberedLines(c.lines));
    ASSERT_EQ(View("F.007", KeysEvery100Ms(c.keys)), Returned) << c.name;
    EXPECT_EQ(ShellState.ViewPage, c.page) << c.name;
  }
}

TEST_F(Pager, PageBufferHoldsTheFullPageAndEmptySlotsAfterIt) {
  directory.Write("F.007", NumberedLines(50));
  ASSERT_EQ(View("F.007", KeysAt(0, "CE")), Returned);
  for (int slot = 0; slot < 21; ++slot) EXPECT_EQ(Slot(slot), "Line " + std::to_string(22 + slot));
  EXPECT_EQ(Slot(21), "");
  EXPECT_EQ(Slot(22), "");
}

TEST_F(Pager, KeysAtTheMidFilePrompt) {
  // An extended key is two bytes, 0 and its scan code, so those strings are built with an explicit
  // length; otherwise they would end at the 0. The Ctrl-F8 case has no E after it because that key
  // leaves the file by itself.
  struct Case {
    const char* name;
    std::vector<ScriptedKey> keys;
    int pagesTurned;
  } cases[] = {
      {"lower-case c and e", KeysAt(0, "ce"), 1},
      {"other keys are ignored", KeysAt(0, "xq \r\x1b" "E"), 0},
      {"F9 (0, 43h) acts as C", KeysAt(0, std::string("\0\x43" "E", 3)), 1},
      {"Ctrl-F6 (0, 63h) acts as C", KeysAt(0, std::string("\0\x63" "E", 3)), 1},
      {"Ctrl-F8 (0, 65h) acts as E", KeysAt(0, std::string("\0\x65", 2)), 0},
      {"typed ahead: three pages", KeysAt(0, "CCCE"), 3},
  };
  for (auto& c : cases) {
    directory.Write("F.007", NumberedLines(100));
    ASSERT_EQ(View("F.007", c.keys), Returned) << c.name;
    const ScreenModel& last = TestConsole.KeyReads.back().Model;
    EXPECT_EQ(RowText(last, 3), Padded("Line " + std::to_string(1 + 21 * c.pagesTurned))) << c.name;
  }
}

TEST_F(Pager, EndOfFileDiscardsWaitingKeysAndIgnoresC) {
  directory.Write("F.007", NumberedLines(22));
  // "C" turns to the last page; the "E" typed ahead is discarded there, so
  // the end prompt waits for the later keys, of which only "e" leaves.
  std::vector<ScriptedKey> keys = KeysAt(0, "CE");
  // These three come at 500 ms, after the discarding at the end of the file. There "C" and "x" do
  // nothing.
  for (char key : std::string("Cxe")) keys.push_back({500, static_cast<std::uint8_t>(key)});
  ASSERT_EQ(View("F.007", keys), Returned);
  ASSERT_EQ(TestConsole.KeyReads.size(), 5u) << "C, the discarded E, then C x e";
  // The third read is the first one after the discarded E, so its time proves that the prompt
  // waited for a new key.
  EXPECT_EQ(TestConsole.KeyReads[2].AtMs, 500);
  EXPECT_EQ(RowText(TestConsole.KeyReads[2].Model, 25), Padded(EndPrompt, 18));
  // The key was a small "e"; LastKey keeps it as a capital.
  EXPECT_EQ(ShellState.LastKey, 'E');
}

// The end mark in the first byte makes all 30 lines behind it invisible. As no key is left for the
// end prompt, the run ends with the script, and the final Screen is looked at instead of a key
// read.
TEST_F(Pager, AFileStartingWithTheEndMarkShowsNothing) {
  directory.Write("F.007", "\x1a" + NumberedLines(30));
  EXPECT_EQ(View("F.007", KeysAt(0, "CE")), ScriptExhaustedExitCode)
      << "C and E are discarded and the end prompt waits";
  for (int row = 2; row <= 24; ++row) EXPECT_EQ(RowText(Screen, row), Padded(""));
  EXPECT_EQ(RowText(Screen, 25), Padded(EndPrompt, 18));
  for (int slot = 0; slot < PageBufferSlots; ++slot) EXPECT_EQ(Slot(slot), "");
}

TEST_F(Pager, LongLinesWrapAndScrollTheBody) {
  std::string eighty(80, '#');
  struct Case {
    const char* name;
    std::string file;
    std::vector<std::string> rows;  // rows 2 to 5
    int lastRow;                    // the row that shows "Line 19"
  } cases[] = {
      // One 80-character line fills row 3 and leaves row 4 empty: the page fits.
      {"one long line fits", eighty + "\r\n" + NumberedLines(25), {"", eighty, "", "Line 1"}, 23},
      // Two need one more row than the body has: it scrolls once, and the
      // empty row under the status line goes.
      {"two long lines scroll once", eighty + "\r\n" + eighty + "abc\r\n" + NumberedLines(25),
       {eighty, "", eighty, ""}, 24},
  };
  for (const auto& c : cases) {
    directory.Write("F.007", c.file);
    ASSERT_EQ(View("F.007", KeysAt(0, "E")), Returned) << c.name;
    const ScreenModel& screen = ReadNumber(0);
    // rows[0] belongs to row 2, the first row under the status line.
    for (int row = 2; row <= 5; ++row) EXPECT_EQ(RowText(screen, row), Padded(c.rows[row - 2])) << c.name;
    EXPECT_EQ(RowText(screen, c.lastRow), Padded("Line 19")) << c.name;
    EXPECT_EQ(RowText(screen, 1), Padded("File being viewed -- F.007")) << "status line untouched";
    // The slot keeps 80 characters; the "abc" behind them in the second case is shown nowhere
    // either.
    EXPECT_EQ(Slot(0), eighty) << c.name;
  }
}

// The line feed is part of the line's text and moves the cursor from row 3 to row 4 in the same
// column, so "cd" starts in column 3, right below the end of "ab".
TEST_F(Pager, ALoneLineFeedMovesDownWithoutReturning) {
  directory.Write("F.007", "ab\ncd\r\n");
  ASSERT_EQ(View("F.007", KeysAt(100, "E")), Returned);
  const ScreenModel& screen = ReadNumber(0);
  EXPECT_EQ(RowText(screen, 3), Padded("ab"));
  EXPECT_EQ(RowText(screen, 4), Padded("cd", 3));
}

TEST_F(Pager, EscapeBytesInAnArticleAreCellsNotCommands) {
  directory.Write("F.007", "\x1b]0;title\x07\x1b[31mred\x9b" "2J\r\n");
  ASSERT_EQ(View("F.007", KeysAt(100, "E")), Returned);
  const ScreenModel& screen = ReadNumber(0);
  EXPECT_EQ(CharAt(screen, 1, 3), 0x1B);
  // The bell byte takes no cell, so the second 1Bh follows "title" directly and 20 cells hold the
  // whole line. The literal is split after \x9b because the 2 would otherwise be read as another
  // hex digit.
  EXPECT_EQ(RowText(screen, 3).substr(0, 20), "\x1b]0;title\x1b[31mred\x9b" "2J");
  EXPECT_EQ(TestConsole.Bells, 1u) << "07h rings the bell, shows nothing";
}

TEST_F(Pager, MissingOrUnreadableFileEndsThroughTheReport) {
  // A folder has the name but is no regular file, and it has to be reported just like a name that
  // does not exist.
  ASSERT_EQ(system("mkdir DIR.007"), 0);
  for (const char* name : {"NONE.007", "DIR.007"}) {
    // The answer 0 is an exit code, not Returned: the pager ended the program and did not come
    // back to its caller.
    EXPECT_EQ(View(name, KeysAt(0, "E")), 0) << name;
    EXPECT_EQ(RowText(Screen, 1), Padded(std::string("File being viewed -- ") + name));
    std::string report = std::string("Invalid or Missing File ") + name + "...";
    EXPECT_EQ(RowText(Screen, 2), Padded(report));
    EXPECT_EQ(AttributeAt(Screen, 1, 2), 0x83) << "blinking cyan on black";
    EXPECT_TRUE(Screen.CursorVisible);
    EXPECT_EQ(Screen.CursorColumn, 1);
    EXPECT_EQ(Screen.CursorRow, 3);
    EXPECT_EQ(std::string(LastMessage()), report);
    EXPECT_TRUE(TestConsole.KeyReads.empty()) << "no key read";
  }
}

TEST_F(Pager, BreakKeyAtAPromptWritesCaretCAndEndsWith255) {
  directory.Write("F.007", NumberedLines(30));
  // The third value marks the break key. The "C" that follows at the same time must not be acted
  // on, so the first page is still there afterwards.
  std::vector<ScriptedKey> keys = {{100, 0, true}, {100, 'C'}};
  EXPECT_EQ(View("F.007", keys), 255);
  // "^C" goes after the prompt, and its line end scrolls the one-row window.
  EXPECT_EQ(RowText(Screen, 25), Padded(""));
  EXPECT_EQ(RowText(Screen, 3), Padded("Line 1")) << "the page stays";
  EXPECT_EQ(std::string(LastMessage()), "^C");
}

}  // namespace
