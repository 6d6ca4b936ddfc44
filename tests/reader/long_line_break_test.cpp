// The break key pressed while the reader skips the rest of a line of 64 GiB
// ends the run at once, while viewing and while printing the whole file: not
// one byte more is read after it, and the printer keeps the lines it got.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "dos/console.h"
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

// Presses the break key once the long line has been read into for a while,
// then serves the scripted keys as usual.
void PollBreakingInLongLine() {
  if (OffsetAtBreak < 0 && Watched->Handle >= 0) {
    off_t offset = lseek(Watched->Handle, 0, SEEK_CUR);
    if (offset >= static_cast<off_t>(4 * TextFileServiceBytes)) {
      SharedOffset = dup(Watched->Handle);
      OffsetAtBreak = offset;
      BreakRequested = 1;
    }
  }
  TestConsoleBackend.PollInput();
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
  Watched = GetParam().Handle;
  SharedOffset = -1;
  OffsetAtBreak = -1;
  static const ConsoleBackend breaking = {TestConsoleBackend.Render, PollBreakingInLongLine,
                                          TestConsoleBackend.WaitForInput, TestConsoleBackend.Pause,
                                          TestConsoleBackend.KeyRead};
  LoadScript(TypedSlowly(GetParam().Keys));

  EXPECT_EQ(RunReader(breaking, TestPrinterPort), 255);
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

}  // namespace
