// The break key pressed while a print job runs ends the run with exit code
// 255 after the line being sent: the printer keeps the lines it got and
// receives nothing more, not even the form feed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "dos/console.h"
#include "dos/printer_port.h"
#include "dos/program_end.h"
#include "support/printing_runs.h"
#include "support/test_support.h"
#include "terminal/printer/printer_device.h"

namespace {

using namespace printing;

// Presses the break key while the job's first line is handed to the printer.
void SendThenBreak(const std::uint8_t* bytes, std::size_t count, bool closesJob) {
  TerminalPrinterPort.Write(bytes, count, closesJob);
  BreakRequested = 1;
}

int RunBreakingDuringJob(std::vector<ScriptedKey> keys) {
  static const PrinterPort breaking = {TerminalPrinterPort.Open, TerminalPrinterPort.Status, SendThenBreak,
                                       TerminalPrinterPort.CutJob, TerminalPrinterPort.EndJobOnSignal};
  LoadScript(std::move(keys));
  return RunReader(TestConsoleBackend, breaking);
}

struct JobCase {
  const char* Name;
  const char* Keys;
};

class PrintJobBreak : public ::testing::TestWithParam<JobCase> {
 protected:
  void TearDown() override { unsetenv("ZOP_PRINTER"); }
  IssueDirectory directory;
};

TEST_P(PrintJobBreak, EndsAfterLineBeingSent) {
  directory.Write("README.007", NumberedLines(30));
  setenv("ZOP_PRINTER", directory.Path("printer").c_str(), 1);
  EXPECT_EQ(RunBreakingDuringJob(TypedSlowly(GetParam().Keys)), 255);
  EXPECT_EQ(ReadWholeFile(directory.Path("printer")), "Line 1\r\n");
  EXPECT_STREQ(LastMessage(), "^C");
}

INSTANTIATE_TEST_SUITE_P(Jobs, PrintJobBreak,
                         ::testing::Values(JobCase{"Page", "PS"}, JobCase{"WholeFile", "PF"}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
