// Printers that are terminal devices, on a pseudo-terminal: a serial printer
// gets every byte unchanged, and the reader's own terminal is no printer.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>

#include "support/device_requests.h"
#include "support/printing_runs.h"
#include "support/test_support.h"
#include "terminal/printer/printer_device.h"

namespace {

using namespace printing;

// A descriptor above the standard ones, which a test may replace (a run
// without standard input would hand out 0 first).
int AboveStandard(int descriptor) {
  if (descriptor < 0 || descriptor > STDERR_FILENO) return descriptor;
  int moved = fcntl(descriptor, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  close(descriptor);
  return moved;
}

// A pseudo-terminal whose slave is the printer; its default modes turn
// LF into CR LF on output.
struct PseudoTerminal {
  int Master = AboveStandard(posix_openpt(O_RDWR | O_NOCTTY));
  std::string SlaveName;
  int Slave = -1;  // held open so that the master reads what was written
  PseudoTerminal() {
    if (Master < 0 || grantpt(Master) != 0 || unlockpt(Master) != 0) return;
    SlaveName = ptsname(Master);
    Slave = AboveStandard(open(SlaveName.c_str(), O_RDWR | O_NOCTTY));
  }
  ~PseudoTerminal() {
    close(Slave);
    close(Master);
  }
  std::string Received() {
    std::string bytes;
    char buffer[4096];
    pollfd ready = {Master, POLLIN, 0};
    while (poll(&ready, 1, 200) > 0) {
      ssize_t count = read(Master, buffer, sizeof buffer);
      if (count <= 0) break;
      bytes.append(buffer, static_cast<std::size_t>(count));
    }
    return bytes;
  }
};

class TerminalPrinter : public ::testing::Test {
 protected:
  void SetUp() override {
    // The program always has its standard input; a test run may come without.
    if (fcntl(STDIN_FILENO, F_GETFD) < 0) {
      ASSERT_EQ(open("/dev/null", O_RDONLY), STDIN_FILENO);
    }
    ASSERT_GE(terminal.Slave, 0) << "no pseudo-terminal";
    directory.Write("README.007", "one\r\ntwo\r\n");
    setenv("ZOP_PRINTER", terminal.SlaveName.c_str(), 1);
  }
  void TearDown() override { unsetenv("ZOP_PRINTER"); }
  PseudoTerminal terminal;
  IssueDirectory directory;
};

TEST_F(TerminalPrinter, ASerialPrinterGetsEveryByteUnchanged) {
  if (const char* reason = PrinterStatusRequestUnanswered()) GTEST_SKIP() << reason;
  termios modes;
  ASSERT_EQ(tcgetattr(terminal.Slave, &modes), 0);
  ASSERT_NE(modes.c_oflag & OPOST, 0u) << "the line starts with output processing";
  ASSERT_EQ(RunWithKeys(TypedSlowly("PSPFE*"), TerminalPrinterPort), 0);
  std::string page = PrintJob({"one", "two", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
                               "", "", "", "", "", "", ""});
  EXPECT_EQ(terminal.Received(), page + PrintJob({"one", "two"}));
  ASSERT_EQ(tcgetattr(terminal.Slave, &modes), 0);
  EXPECT_EQ(modes.c_oflag & OPOST, 0u);
  EXPECT_EQ(modes.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
}

// With the slave as standard input, it is the reader's own terminal.
TEST_F(TerminalPrinter, TheReadersOwnTerminalIsNotReady) {
  int savedInput = dup(STDIN_FILENO);
  dup2(terminal.Slave, STDIN_FILENO);
  int exitCode = RunRecordingBottomRow(TypedSlowly("PSE*"), TerminalPrinterPort);
  dup2(savedInput, STDIN_FILENO);
  close(savedInput);
  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(HoldsInOrder(BottomRowHistory, {Padded(NotReadyText, 32), "pause 2000"}));
  EXPECT_EQ(terminal.Received(), "") << "nothing reaches the reader's terminal";
  termios modes;
  ASSERT_EQ(tcgetattr(terminal.Slave, &modes), 0);
  EXPECT_NE(modes.c_oflag & OPOST, 0u) << "the reader's terminal keeps its modes";
}

}  // namespace
