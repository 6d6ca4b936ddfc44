// The printer device with real sinks, through whole runs: a file, a FIFO, a
// command, /dev/full, a reader that goes away, a printer that cannot be
// opened, no printer at all, and the article that is gone when F reopens it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "dos/program_end.h"
#include "support/device_requests.h"
#include "support/printing_runs.h"
#include "support/test_support.h"
#include "terminal/printer/printer_device.h"

namespace {

using namespace printing;

// The tests choose a printer through ZOP_PRINTER: a path names a file or device, and a leading `|`
// makes the rest a command. Clearing the variable after each test matters because the test without
// a choice relies on finding it unset.
class Printer : public ::testing::Test {
 protected:
  void TearDown() override { unsetenv("ZOP_PRINTER"); }
  void Choose(const std::string& printer) { setenv("ZOP_PRINTER", printer.c_str(), 1); }

  IssueDirectory directory;
};

// Joins rows 1 to 25 with a newline after each, so a search finds a text only if it stands whole
// within one row.
std::string ScreenText() {
  std::string text;
  for (int row = 1; row <= 25; ++row) text += RowText(Screen, row) + "\n";
  return text;
}

// A page job (keys P, S) of a two-line article is filled up with empty lines to 23 lines, while a
// whole-file job (P, F) sends just the two.
const std::string ShortPageJob = PrintJob({"one", "two", "", "", "", "", "", "", "", "", "", "",
                                           "", "", "", "", "", "", "", "", "", "", ""});

TEST_F(Printer, AFileIsCreatedWithMode0644AndAppendedTo) {
  directory.Write("README.007", "one\r\ntwo\r\n");
  Choose(directory.Path("new.out"));
  ASSERT_EQ(RunWithKeys(TypedSlowly("PSE*"), TerminalPrinterPort), 0);
  EXPECT_EQ(ReadWholeFile(directory.Path("new.out")), ShortPageJob);
  // The mask can only be read by setting it, so it is set to 0 and put back at once. With a mask
  // of 022 the file must have mode 0644, with 077 it must have 0600.
  mode_t mask = umask(0);
  umask(mask);
  struct stat info;
  ASSERT_EQ(stat(directory.Path("new.out").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644 & ~mask);

  // A file that already has content must keep it, with the job added behind it.
  directory.Write("old.out", "EARLIER\r\n");
  Choose(directory.Path("old.out"));
  ASSERT_EQ(RunWithKeys(TypedSlowly("PFE*"), TerminalPrinterPort), 0);
  EXPECT_EQ(ReadWholeFile(directory.Path("old.out")), "EARLIER\r\n" + PrintJob({"one", "two"}));
}

// An article large enough that a FIFO's buffer cannot take one job whole.
std::string LargeArticle(std::vector<std::string>& lines) {
  std::string text;
  // Each line takes 69 to 73 bytes with its CR LF, about 865,000 bytes in all. The number makes
  // every line different, so a lost, doubled or swapped one shows in a comparison. The lines go
  // into `lines` without their ends, as PrintJob takes them.
  for (int n = 0; n < 12000; ++n) {
    std::string line = "Line " + std::to_string(n) + " " + std::string(60, 'a' + n % 26);
    lines.push_back(line);
    text += line + "\r\n";
  }
  return text;
}

// Reads the FIFO on a thread of its own, until it has `limit` bytes, the
// writer goes, or nothing comes for ten seconds; then closes it.
struct FifoReader {
  // The thread uses these fields through `this`, so the object must stay where it is. Finish has
  // to be called before it is destroyed: destroying a std::thread that was not joined terminates
  // the process.
  int Descriptor;
  std::size_t Limit;
  std::string Received;
  std::thread Thread;

  // Opening without blocking returns even though no writer is there yet. The FIFO therefore has
  // its reader before the run starts, and opening it for writing cannot fail for want of one.
  FifoReader(const std::string& path, std::size_t limit)
      : Descriptor(open(path.c_str(), O_RDONLY | O_NONBLOCK)), Limit(limit) {
    Thread = std::thread([this] {
      char buffer[4096];
      pollfd wanted{Descriptor, POLLIN, 0};
      while (Received.size() < Limit && poll(&wanted, 1, 10000) > 0) {
        // Never asks for more than the limit leaves: with a limit of 1000 the first read takes at
        // most 1000 bytes, not 4096, so Received ends exactly at the limit.
        std::size_t room = std::min(sizeof buffer, Limit - Received.size());
        ssize_t count = read(Descriptor, buffer, room);
        // Nothing to read at this moment is no end, so it polls again; a count of 0 means that the
        // writer has closed.
        if (count < 0 && errno == EAGAIN) continue;
        if (count <= 0) break;
        Received.append(buffer, static_cast<std::size_t>(count));
      }
      // Closing while the writer still has bytes to send is what makes its next write fail.
      close(Descriptor);
    });
  }
  std::string Finish() {
    // Received is shared without a lock, so it may be read only after the join.
    Thread.join();
    return Received;
  }
};

TEST_F(Printer, AFifoReceivesTheJobLineByLineAsItIsPrinted) {
  std::vector<std::string> lines;
  directory.Write("README.007", LargeArticle(lines));
  const std::string job = PrintJob(lines);
  ASSERT_EQ(mkfifo(directory.Path("printer").c_str(), 0600), 0);
  FifoReader reader(directory.Path("printer"), job.size());
  Choose(directory.Path("printer"));
  EXPECT_EQ(RunWithKeys(TypedSlowly("PFE*"), TerminalPrinterPort), 0);
  EXPECT_EQ(reader.Finish(), job);
}

TEST_F(Printer, ReaderGoneMidJobIsWriteFaultKeepsWhatWasSent) {
  std::vector<std::string> lines;
  directory.Write("README.007", LargeArticle(lines));
  const std::string job = PrintJob(lines);
  ASSERT_EQ(mkfifo(directory.Path("printer").c_str(), 0600), 0);
  // The reader leaves after 1000 bytes of a job far larger than the FIFO's buffer, so the run is
  // certain to write again after the reader has gone.
  FifoReader reader(directory.Path("printer"), 1000);
  Choose(directory.Path("printer"));
  EXPECT_EQ(RunWithKeys(TypedSlowly("PFE*"), TerminalPrinterPort), DeviceWriteFault);
  EXPECT_STREQ(LastMessage(), "Runtime error 160: device write fault.");
  std::string received = reader.Finish();
  EXPECT_EQ(received, job.substr(0, 1000));
}

TEST_F(Printer, ADeviceWithNoSpaceLeftIsOutOfPaper) {
  if (const char* reason = PrinterStatusRequestUnanswered()) GTEST_SKIP() << reason;
  directory.Write("README.007", "one\r\ntwo\r\n");
  // Every write to /dev/full fails with ENOSPC, which must be reported as out of paper (159) and
  // not as the general write fault (160).
  Choose("/dev/full");
  EXPECT_EQ(RunWithKeys(TypedSlowly("PSE*"), TerminalPrinterPort), DeviceOutOfPaper);
  EXPECT_STREQ(LastMessage(), "Runtime error 159: printer out of paper.");
}

TEST_F(Printer, UnopenablePrinterEndsRunAtFirstScreenWrite) {
  ASSERT_EQ(mkfifo(directory.Path("no-reader").c_str(), 0600), 0);
  ASSERT_EQ(mkdir(directory.Path("folder").c_str(), 0700), 0);
  struct Case {
    const char* name;
    std::string path;
    int error;
  };
  // ENXIO is what a write-only open that does not block answers for a FIFO without a reader; a
  // blocking open would wait there for one.
  const Case cases[] = {
      {"a directory that does not exist", directory.Path("missing/printer"), ENOENT},
      {"a FIFO without a reader", directory.Path("no-reader"), ENXIO},
      {"a directory", directory.Path("folder"), EISDIR},
      {"an empty command", "|", ENOENT},
  };
  directory.Write("README.007", "one\r\n");
  for (const Case& c : cases) {
    Choose(c.path);
    EXPECT_EQ(RunWithKeys(TypedSlowly("E*"), TerminalPrinterPort), c.error) << c.name;
    // For ENOENT, which is 2 on Linux, this gives "Runtime error 2: No such file or directory."
    std::string report = "Runtime error " + std::to_string(c.error) + ": " +
                         strerrordesc_np(c.error) + ".";
    EXPECT_STREQ(LastMessage(), report.c_str()) << c.name;
    std::string screen = ScreenText();
    EXPECT_NE(screen.find(report), std::string::npos) << c.name << "\n" << screen;
    EXPECT_EQ(screen.find("Zantrel"), std::string::npos) << c.name << ": first text not shown";
    EXPECT_EQ(screen.find("File being viewed"), std::string::npos) << c.name;
    // The run ended before it asked for a single key, so the typed E was never taken.
    EXPECT_TRUE(TestConsole.KeyReads.empty()) << c.name;
  }
}

TEST_F(Printer, WithoutChoiceOrPortThePrinterIsNotReady) {
  if (access("/dev/lp0", W_OK) == 0) GTEST_SKIP() << "this machine has /dev/lp0";
  directory.Write("README.007", "one\r\n");
  // The unset variable has to come first, since Choose leaves it set for the rest of the test. An
  // empty value must act just as an unset one.
  for (bool empty : {false, true}) {
    if (empty) Choose("");
    EXPECT_EQ(RunRecordingBottomRow(TypedSlowly("PSE*"), TerminalPrinterPort), 0);
    EXPECT_TRUE(HoldsInOrder(BottomRowHistory, {Padded(NotReadyText, 32), "pause 2000"}))
        << (empty ? "empty" : "unset");
    EXPECT_NE(access("/dev/lp0", F_OK), 0) << "the default never creates a file in its place";
  }
}

TEST_F(Printer, ACommandRunsOnceForEveryJob) {
  directory.Write("README.007", "one\r\ntwo\r\n");
  // The shell writes "started" only once cat has seen the end of its input. Two such lines right
  // after the run show two commands, one for each job, and that the run waited for both.
  Choose("|cat >> '" + directory.Path("spool.out") + "'; echo started >> '" +
         directory.Path("runs.out") + "'");
  ASSERT_EQ(RunWithKeys(TypedSlowly("PSPFE*"), TerminalPrinterPort), 0);
  EXPECT_EQ(ReadWholeFile(directory.Path("spool.out")), ShortPageJob + PrintJob({"one", "two"}));
  EXPECT_EQ(ReadWholeFile(directory.Path("runs.out")), "started\nstarted\n")
      << "each job is finished before the dialogue returns";
}

TEST_F(Printer, ACommandsOutputDoesNotReachTheScreen) {
  directory.Write("README.007", "one\r\n");
  Choose("|echo noise; echo noise >&2; cat > /dev/null");
  // Text still buffered in stdio would otherwise be flushed into the capture file and be taken for
  // the command's noise.
  std::fflush(stdout);
  std::fflush(stderr);
  int savedOut = dup(STDOUT_FILENO);
  int savedError = dup(STDERR_FILENO);
  int capture = open(directory.Path("captured").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(capture, STDOUT_FILENO);
  dup2(capture, STDERR_FILENO);
  int exitCode = RunWithKeys(TypedSlowly("PSE*"), TerminalPrinterPort);
  // Both streams are restored before the checks, so that a failure is reported on the real output.
  dup2(savedOut, STDOUT_FILENO);
  dup2(savedError, STDERR_FILENO);
  close(capture);
  close(savedOut);
  close(savedError);
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(ReadWholeFile(directory.Path("captured")), "");
}

TEST_F(Printer, ACommandThatFailsOrCannotRunIsAWriteFault) {
  directory.Write("README.007", "one\r\n");
  // One command exits with an error, one cannot be found by the shell, and one reads its input but
  // cannot store it. Behind a command even /dev/full is a write fault, not out of paper.
  for (const char* command : {"|exit 3", "|no-such-command-for-zop", "|cat > /dev/full"}) {
    Choose(command);
    EXPECT_EQ(RunWithKeys(TypedSlowly("PSE*"), TerminalPrinterPort), DeviceWriteFault) << command;
    EXPECT_STREQ(LastMessage(), "Runtime error 160: device write fault.") << command;
  }
}

// A printer that appends to the article being printed: the job prints the
// article as it stood when the job began (larger than the reader's buffer),
// and ends.
TEST_F(Printer, ArticleAsOwnPrinterIsPrintedAsAtJobStart) {
  std::vector<std::string> lines;
  const std::string article = LargeArticle(lines);
  directory.Write("README.007", article);
  Choose(directory.Path("README.007"));
  ASSERT_EQ(RunWithKeys(TypedSlowly("PFE*"), TerminalPrinterPort), 0);
  // The old text stands first, followed by one job made from the original lines only; had the job
  // read its own output, there would be more.
  EXPECT_EQ(ReadWholeFile(directory.Path("README.007")), article + PrintJob(lines));
}

// The BIOS byte has the acknowledge and error bits the other way round from the port: D8h has both
// set and becomes 90h with both clear. A printer that is not selected also gets the error bit, so
// C8h becomes 88h and not 80h. The low three bits are dropped, so DFh gives the same as D8h.
TEST(PrinterStatusByte, PortLinesBecomeTheBiosStatusByte) {
  struct Case {
    const char* name;
    int port;  // LPGETSTATUS: 80h not busy, 40h ack (low), 20h paper out, 10h selected, 08h no error
    std::uint8_t bios;
  };
  const Case cases[] = {
      {"ready: not busy, selected, no error", 0xD8, 0x90},
      {"error line active", 0xD0, 0x98},
      {"off line counts as an error", 0xC8, 0x88},
      {"out of paper", 0xF8, 0xB0},
      {"acknowledge pulse", 0x98, 0xD0},
      {"busy", 0x58, 0x10},
      {"low bits are not status", 0xDF, 0x90},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BiosPrinterStatus(c.port), c.bios) << c.name;
  }
}

}  // namespace
