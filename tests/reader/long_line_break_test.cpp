// The break key pressed while the reader skips the rest of a line of 64 GiB
// ends the run at once, while viewing and while printing the whole file: not
// one byte more is read after it, and the printer keeps the lines it got.
// What was written before such a line is on screen while it is skipped, the
// screen as it stood before the file was opened included, drawn once and not
// again for every part of the line.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "dos/console.h"
#include "dos/printer_port.h"
#include "dos/program_end.h"
#include "reader/shell_state.h"
#include "support/printing_runs.h"
#include "support/test_support.h"

namespace {

using namespace printing;

// 21 lines, then one line of zero bytes to 64 GiB. Sparse: it takes no disk.
constexpr off_t HugeFileBytes = off_t{64} << 30;

// The handle the run reads the long line with, and what the break saw.
TextFile* Watched = nullptr;
int SharedOffset = -1;     // a duplicate of its descriptor: it shares the file offset
off_t OffsetAtBreak = -1;

// The frames the console drew: the last one of all, the last before the
// watched handle opened on the long line's file, and how many while it was
// open on it. FrameAtBreak is what the screen showed when the break key came.
const char* WatchedFile = "";
ScreenModel LastFrame;
ScreenModel FrameBeforeOpen;
ScreenModel FrameAtBreak;
int FramesInRead = 0;

bool WatchedFileOpen() {
  const Text<13>& name = ShellState.CurrentFile;
  return Watched->Handle >= 0 && std::string(name.begin(), name.end()) == WatchedFile;
}

// Presses the break key once the long line has been read into for a while,
// then serves the scripted keys as usual.
void PollBreakingInLongLine() {
  if (OffsetAtBreak < 0 && WatchedFileOpen()) {
    off_t offset = lseek(Watched->Handle, 0, SEEK_CUR);
    if (offset >= static_cast<off_t>(4 * TextFileServiceBytes)) {
      SharedOffset = dup(Watched->Handle);
      OffsetAtBreak = offset;
      FrameAtBreak = LastFrame;
      BreakRequested = 1;
    }
  }
  TestConsoleBackend.PollInput();
}

void RenderWatchingTheRead() {
  LastFrame = Screen;
  if (WatchedFileOpen()) {
    ++FramesInRead;
  } else {
    FrameBeforeOpen = Screen;
  }
  TestConsoleBackend.Render();
}

const ConsoleBackend Breaking = {RenderWatchingTheRead, PollBreakingInLongLine,
                                 TestConsoleBackend.WaitForInput, TestConsoleBackend.Pause,
                                 TestConsoleBackend.KeyRead};

void WatchLongLine(TextFile* handle, const char* file) {
  Watched = handle;
  WatchedFile = file;
  SharedOffset = -1;
  OffsetAtBreak = -1;
  FramesInRead = 0;
  LastFrame = FrameBeforeOpen = FrameAtBreak = ScreenModel{};
}

// A screen of these rows (1-based, each filled out with blanks), the rest blank.
std::vector<std::string> ScreenOf(const std::vector<std::pair<int, std::string>>& rows) {
  std::vector<std::string> screen(25, std::string(80, ' '));
  for (const auto& [row, text] : rows) screen[row - 1] = Padded(text);
  return screen;
}

std::vector<std::string> RowsOf(const ScreenModel& model) {
  std::vector<std::string> rows;
  for (int row = 1; row <= 25; ++row) rows.push_back(RowText(model, row));
  return rows;
}

struct LongLineCase {
  const char* Name;
  const char* Keys;     // after the title's key, typed slowly
  TextFile* Handle;     // the handle that reads the long line
  std::string Printed;  // what the printer holds at the end
};

void PrintTo(const LongLineCase& c, std::ostream* out) { *out << c.Name; }

class LongLineBreak : public ::testing::TestWithParam<LongLineCase> {
 protected:
  void TearDown() override {
    if (SharedOffset >= 0) close(SharedOffset);
  }
  IssueDirectory directory;
};

TEST_P(LongLineBreak, EndsRunWithoutReadingOn) {
  directory.Write("README.007", NumberedLines(21));
  ASSERT_EQ(truncate(directory.Path("README.007").c_str(), HugeFileBytes), 0);
  ResetTestPrinter();
  WatchLongLine(GetParam().Handle, "README.007");
  LoadScript(TypedSlowly(GetParam().Keys));

  EXPECT_EQ(RunReader(Breaking, TestPrinterPort), 255);
  EXPECT_STREQ(LastMessage(), "^C");
  ASSERT_GE(SharedOffset, 0) << "the long line was never read into";
  EXPECT_EQ(lseek(SharedOffset, 0, SEEK_CUR), OffsetAtBreak);
  EXPECT_LT(OffsetAtBreak, HugeFileBytes);
  EXPECT_EQ(TestPrinter.Received, GetParam().Printed);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, LongLineBreak,
    ::testing::Values(LongLineCase{"Viewing", "C", &ShellState.ViewHandle, ""},
                      LongLineCase{"Printing", "PF", &ShellState.PrintHandle, NumberedLines(21)}),
    [](const auto& info) { return std::string(info.param.Name); });

// A long line met right after the file is opened: the menu's B into a file
// whose third line is the long one, and a whole-file print of a file whose
// first line has become the long one since the pager read it.
struct LongReadScreenCase {
  const char* Name;
  const char* Keys;  // after the title's key, typed slowly
  TextFile* Handle;  // the handle that reads the long line
  const char* File;  // the file it reads
  std::vector<std::string> BeforeOpen;  // the screen drawn before the open
  std::vector<std::string> InRead;      // the screen while the long line is read
  int FramesInRead;
};

void PrintTo(const LongReadScreenCase& c, std::ostream* out) { *out << c.Name; }

class LongReadScreen : public ::testing::TestWithParam<LongReadScreenCase> {
 protected:
  void TearDown() override {
    if (SharedOffset >= 0) close(SharedOffset);
  }
  IssueDirectory directory;
};

std::string LongFirstLinePath;

// The printer's status query comes after the pager has read the file: the
// file then becomes one line of 64 GiB for the job to read.
void MakeTheFirstLineLong() {
  if (truncate(LongFirstLinePath.c_str(), 0) != 0 || truncate(LongFirstLinePath.c_str(), HugeFileBytes) != 0) {
    ADD_FAILURE() << "cannot make the first line long";
  }
}

TEST_P(LongReadScreen, ShowsWhatWasWrittenOnceWhileTheLineIsRead) {
  directory.Write("README.007", NumberedLines(21));
  directory.Write("FILE2.007", "first line\r\nsecond\r\n");
  ASSERT_EQ(truncate(directory.Path("FILE2.007").c_str(), HugeFileBytes), 0);
  LongFirstLinePath = directory.Path("README.007");
  ResetTestPrinter();
  TestPrinter.BeforeStatusAnswer = MakeTheFirstLineLong;  // answered ready
  WatchLongLine(GetParam().Handle, GetParam().File);
  LoadScript(TypedSlowly(GetParam().Keys));

  EXPECT_EQ(RunReader(Breaking, TestPrinterPort), 255);
  ASSERT_GE(SharedOffset, 0) << "the long line was never read into";
  EXPECT_EQ(RowsOf(FrameBeforeOpen), GetParam().BeforeOpen);
  EXPECT_EQ(RowsOf(FrameAtBreak), GetParam().InRead);
  EXPECT_EQ(FramesInRead, GetParam().FramesInRead);
}

std::vector<std::pair<int, std::string>> PageOfNumberedLines() {
  std::vector<std::pair<int, std::string>> rows;
  for (int n = 1; n <= 21; ++n) rows.push_back({n + 2, "Line " + std::to_string(n)});
  return rows;
}

std::vector<std::string> PrintingScreen() {
  auto rows = PageOfNumberedLines();
  rows.push_back({1, "File being viewed -- README.007"});
  rows.push_back({25, std::string(29, ' ') + SendingText});
  return ScreenOf(rows);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, LongReadScreen,
    ::testing::Values(
        // README.007 is a full page: E leaves it at its mid-file prompt.
        LongReadScreenCase{"ViewingFromTheMenu", "EB", &ShellState.ViewHandle, "FILE2.007",
                           ScreenOf({{1, "File being viewed -- FILE2.007"}}),
                           ScreenOf({{1, "File being viewed -- FILE2.007"}, {3, "first line"}, {4, "second"}}),
                           1},
        LongReadScreenCase{"PrintingTheWholeFile", "PF", &ShellState.PrintHandle, "README.007",
                           PrintingScreen(), PrintingScreen(), 0}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
