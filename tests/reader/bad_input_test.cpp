// Bad issue files through whole runs of the reader: odd bytes, things that
// are not files in the place of an article, an article that cannot be read
// or is gone. Each row gives the exact outcome: the screen once FILE1.007
// has been dealt with, the exit code, the last message, the printer's bytes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "dos/program_end.h"
#include "support/printing_runs.h"
#include "support/test_support.h"

namespace {

using namespace printing;
using namespace std::string_literals;

const std::string Status = Padded("File being viewed -- FILE1.007");
const std::string EndPromptRow = Padded(EndPrompt, 18);
const std::string Report = Padded("Invalid or Missing File FILE1.007...");
const std::string ReportMessage = "Invalid or Missing File FILE1.007...";
const std::string BlankRow = Padded("");

// The editorial ends at once, E leaves it, A opens FILE1.007; what follows
// answers FILE1.007's prompt and leaves the menu.
constexpr std::int64_t FileShownAtMs = TypedAt(2);  // the first key read after A

void PlaceFile(const std::string& bytes) {
  std::FILE* out = std::fopen("FILE1.007", "wb");
  ASSERT_NE(out, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fclose(out);
}

struct ScreenRow {
  int Row;
  std::string Text;  // the whole row, or its start where Exact is off
};

struct BadInputCase {
  const char* Id;       // the test's name: a few words, so that ctest's lines stay short
  const char* Name;
  void (*Place)();      // puts FILE1.007, or something else in its place
  std::string Keys;     // typed from the editorial's end prompt on
  bool FileShown;       // the pager showed it: the screen is the one at its prompt
  std::vector<ScreenRow> Rows;
  bool Exact;           // every row not listed is blank
  int ExitCode;
  std::string Message;  // LastMessage() at the end of the run
  unsigned Bells;
  void (*AtPrinterQuery)() = nullptr;  // run when P asks for the printer's status
  bool PermissionsApply = false;  // run without root's power to read any file
};

// A failing row names itself instead of dumping its bytes.
void PrintTo(const BadInputCase& c, std::ostream* out) { *out << c.Name; }

std::vector<ScreenRow> PagerRows(std::vector<ScreenRow> body) {
  body.insert(body.begin(), {1, Status});
  body.push_back({25, EndPromptRow});
  return body;
}

std::vector<ScreenRow> NumberedBodyRows(int count) {
  std::vector<ScreenRow> rows = {{1, Status}};
  for (int n = 1; n <= count; ++n) rows.push_back({n + 2, Padded("Line " + std::to_string(n))});
  return rows;
}

std::string AllByteValues() {
  std::string bytes;
  for (int value = 0; value < 256; ++value) bytes += static_cast<char>(value);
  return bytes;
}

const BadInputCase Cases[] = {
    {"Executable", "an executable shows its bytes up to the first CR as glyphs",
     [] { PlaceFile(ReadWholeFile("/bin/true")); }, "EAE*", true,
     {{1, Status}, {3, "\x7f" "ELF\x02\x01\x01\x00"s}}, false, 0, "", 0},
    {"NulBytes", "NUL bytes are glyphs of their own",
     [] { PlaceFile("\0\0\0\r\na\0b\r\n\0"s); }, "EAE*", true,
     PagerRows({{3, Padded("\0\0\0"s)}, {4, Padded("a\0b"s)}, {5, Padded("\0"s)}}), true, 0, "", 0},
    // 00h-0Ch up to the CR, then 0Eh-19h up to the 1Ah: the bell rings once,
    // backspace lets the tab overwrite 06h, the LF goes down without a CR.
    {"AllByteValues", "all 256 byte values: the control codes act, the rest after 1Ah is never read",
     [] { PlaceFile(AllByteValues()); }, "EAE*", true,
     PagerRows({{3, Padded("\x00\x01\x02\x03\x04\x05\x09"s)},
                {4, Padded("\x0b\x0c", 8)},
                {5, Padded("\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19")}}),
     true, 0, "", 1},
    {"EofMarkFirst", "1Ah first: an empty file", [] { PlaceFile("\x1a" "Hidden\r\n"); }, "EAE*", true,
     PagerRows({}), true, 0, "", 0},
    {"CrAlone", "CR alone ends each line", [] { PlaceFile("one\rtwo\rthree"); }, "EAE*", true,
     PagerRows({{3, Padded("one")}, {4, Padded("two")}, {5, Padded("three")}}), true, 0, "", 0},
    {"LfAlone", "LF alone is text: one line stepping down the rows",
     [] { PlaceFile("one\ntwo\nthree\n"); }, "EAE*", true,
     PagerRows({{3, Padded("one")}, {4, Padded("two", 4)}, {5, Padded("three", 7)}}), true, 0, "",
     0},
    {"Directory", "a directory in its place is a missing file", [] { ASSERT_EQ(mkdir("FILE1.007", 0755), 0); },
     "EA", false, {{1, Status}, {2, Report}}, true, 0, ReportMessage, 0},
    {"Fifo", "a FIFO in its place is a missing file and does not hang",
     [] { ASSERT_EQ(mkfifo("FILE1.007", 0644), 0); }, "EA", false, {{1, Status}, {2, Report}},
     true, 0, ReportMessage, 0},
    {"DevZero", "a symbolic link to /dev/zero is a missing file and does not hang",
     [] { ASSERT_EQ(symlink("/dev/zero", "FILE1.007"), 0); }, "EA", false,
     {{1, Status}, {2, Report}}, true, 0, ReportMessage, 0},
    {"Unreadable", "a file without read permission is a missing file",
     [] {
       PlaceFile("secret\r\n");
       ASSERT_EQ(chmod("FILE1.007", 0), 0);
     },
     "EA", false, {{1, Status}, {2, Report}}, true, 0, ReportMessage, 0, nullptr, true},
    {"Missing", "a missing file at the menu", [] {}, "EA", false, {{1, Status}, {2, Report}}, true, 0,
     ReportMessage, 0},
    // F reopens the file: the report starts after "Sending File to Printer... ",
    // and the wrap and the line end scroll it out of the one-row window.
    {"RemovedBeforeF", "a file removed before F: nothing is printed, the bottom row is blank",
     [] { PlaceFile(NumberedLines(30)); }, "EAPF", false, NumberedBodyRows(21), true, 0,
     ReportMessage, 0, [] { ASSERT_EQ(unlink("FILE1.007"), 0); }},
};

class BadInput : public ::testing::TestWithParam<BadInputCase> {
 protected:
  void SetUp() override {
    directory.Write("README.007", "The editorial.\r\n");
    ResetTestPrinter();
    TestPrinter.BeforeStatusAnswer = GetParam().AtPrinterQuery;
  }

  IssueDirectory directory;
};

const ScreenModel& ScreenWithFileDealtWith(bool fileShown) {
  if (fileShown) {
    for (const ScreenSnapshot& read : TestConsole.KeyReads) {
      if (read.AtMs == FileShownAtMs) return read.Model;
    }
    ADD_FAILURE() << "no key was read at FILE1.007's prompt";
  }
  return Screen;
}

void CheckRow(const BadInputCase& c) {
  c.Place();
  EXPECT_EQ(RunWithKeys(TypedSlowly(c.Keys)), c.ExitCode);
  EXPECT_EQ(std::string(LastMessage()), c.Message);
  EXPECT_EQ(TestConsole.NextKey, c.Keys.size() + 1) << "every key taken, none after the end";
  EXPECT_TRUE(Screen.CursorVisible);
  EXPECT_EQ(TestConsole.Bells, c.Bells);
  EXPECT_EQ(TestPrinter.Received, "") << "the printer got nothing";

  const ScreenModel& screen = ScreenWithFileDealtWith(c.FileShown);
  std::vector<bool> listed(ScreenRows + 1, false);
  for (const ScreenRow& row : c.Rows) {
    listed[row.Row] = true;
    EXPECT_EQ(RowText(screen, row.Row).substr(0, row.Text.size()), row.Text) << "row " << row.Row;
  }
  if (!c.Exact) return;
  for (int row = 1; row <= ScreenRows; ++row) {
    if (!listed[row]) {
      EXPECT_EQ(RowText(screen, row), BlankRow) << "row " << row;
    }
  }
}

TEST_P(BadInput, EndsAsTheRowSays) {
  const BadInputCase& c = GetParam();
  std::optional<FilePermissionsApply> asAnyUser;
  if (c.PermissionsApply) asAnyUser.emplace();
  CheckRow(c);
}

std::string TestName(const ::testing::TestParamInfo<BadInputCase>& info) { return info.param.Id; }

INSTANTIATE_TEST_SUITE_P(IssueFiles, BadInput, ::testing::ValuesIn(Cases), TestName);

}  // namespace
