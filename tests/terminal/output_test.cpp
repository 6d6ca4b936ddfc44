// Writing to the terminal: every byte arrives through partial writes and a
// descriptor that is not ready, and a write that fails is reported.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <thread>

#include "dos/program_end.h"
#include "dos/screen_model.h"
#include "terminal/output.h"

namespace {

std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t at = 0; at < size; ++at) bytes[at] = static_cast<char>('a' + at % 26);
  return bytes;
}

class BrokenPipe : public ::testing::Test {
 protected:
  void SetUp() override {
    std::signal(SIGPIPE, SIG_IGN);
    ASSERT_EQ(pipe(Ends), 0);
    close(Ends[0]);
  }
  void TearDown() override { close(Ends[1]); }
  int Ends[2];
};

TEST(TerminalOutput, EveryByteArrivesViaANonBlockingPipe) {
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_NONBLOCK), 0);
  std::string sent = Pattern(1 << 20);  // far more than the pipe holds
  std::string received;
  std::thread reader([&] {
    char part[4096];
    for (;;) {
      ssize_t count = read(ends[0], part, sizeof part);
      if (count == 0) break;
      if (count > 0) received.append(part, static_cast<std::size_t>(count));
      else usleep(100);
    }
  });
  EXPECT_EQ(WriteAll(ends[1], sent.data(), sent.size()), 0);
  close(ends[1]);
  reader.join();
  close(ends[0]);
  EXPECT_TRUE(received == sent) << received.size() << " of " << sent.size() << " bytes arrived";
}

TEST_F(BrokenPipe, AFailedWriteAnswersItsErrorNumber) {
  EXPECT_EQ(WriteAll(Ends[1], "frame", 5), EPIPE);
}

TEST_F(BrokenPipe, FailedFrameEndsRunWithTheFatalErrorReport) {
  ResetProgramEnd();
  ResetScreen();  // the report is written on it
  int savedOutput = dup(STDOUT_FILENO);
  dup2(Ends[1], STDOUT_FILENO);
  int exitCode = CallUntilEnd([] { WriteFrame("frame", 5); });
  dup2(savedOutput, STDOUT_FILENO);
  close(savedOutput);
  EXPECT_EQ(exitCode, EPIPE);
  EXPECT_STREQ(LastMessage(), "Runtime error 32: Broken pipe.");
}

}  // namespace
