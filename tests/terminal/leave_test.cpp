// Leaving the terminal never waits for one that has stopped reading: what it
// does not take is dropped and the output is left blocking as it was; one
// that reads gets every byte. And the break key and Ctrl+Z cut a frame write
// that the terminal holds up.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <thread>

#include "dos/console.h"
#include "terminal/leave.h"
#include "terminal/output.h"
#include "terminal/signals.h"

namespace {

// Standard output is a pipe for the test's length; nothing reads it unless
// the test does.
class OutputToPipe : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe(Ends), 0);
    SavedOutput = dup(STDOUT_FILENO);
    dup2(Ends[1], STDOUT_FILENO);
    termios modes = {};
    PrepareLeaving(modes, "", 0);
    BreakRequested = 0;
  }
  void TearDown() override {
    dup2(SavedOutput, STDOUT_FILENO);
    close(SavedOutput);
    close(Ends[0]);
    close(Ends[1]);
    BreakRequested = 0;
  }
  bool OutputBlocks() { return (fcntl(STDOUT_FILENO, F_GETFL) & O_NONBLOCK) == 0; }
  // Returns once the pipe holds all it can: from then on the write that
  // filled it waits for a reader.
  void AwaitFullPipe() const {
    pollfd writeEnd = {Ends[1], POLLOUT, 0};
    while (poll(&writeEnd, 1, 0) != 0) usleep(1000);
  }
  int Ends[2];
  int SavedOutput;
  const std::string Lots = std::string(1 << 20, 'x');  // far more than a pipe holds
};

TEST_F(OutputToPipe, StalledTerminalGetsWhatFitsRestDropped) {
  EXPECT_FALSE(WriteWhileLeaving(Lots.data(), Lots.size()));
  EXPECT_TRUE(LeavingDroppedOutput());
  EXPECT_TRUE(OutputBlocks());
  EXPECT_FALSE(WriteWhileLeaving("more", 4));  // tried once, without waiting again
  ForgetDroppedOutput();
  EXPECT_FALSE(LeavingDroppedOutput());
}

TEST_F(OutputToPipe, ATerminalThatReadsGetsEveryByte) {
  std::string received;
  std::thread reader([&] {
    char part[4096];
    while (received.size() < Lots.size()) {
      ssize_t count = read(Ends[0], part, sizeof part);
      if (count <= 0) break;
      received.append(part, static_cast<std::size_t>(count));
    }
  });
  EXPECT_TRUE(WriteWhileLeaving(Lots.data(), Lots.size()));
  reader.join();
  EXPECT_TRUE(received == Lots) << received.size() << " of " << Lots.size() << " bytes arrived";
  EXPECT_FALSE(LeavingDroppedOutput());
  EXPECT_TRUE(OutputBlocks());
}

TEST_F(OutputToPipe, FrameWriteAfterTheBreakKeyWritesNothing) {
  BreakRequested = 1;
  EXPECT_EQ(WriteAll(STDOUT_FILENO, "frame", 5), WriteCutByBreak);
  int waiting = 0;
  EXPECT_EQ(ioctl(Ends[0], FIONREAD, &waiting), 0);
  EXPECT_EQ(waiting, 0);
}

// The frame write blocks in a pipe that nobody reads; the break key's
// handler, on SIGINT, makes it give up.
TEST_F(OutputToPipe, BreakKeyCutsAFrameWriteTheTerminalHolds) {
  ASSERT_TRUE(InstallTerminalSignals());
  pthread_t writer = pthread_self();
  std::thread breaker([this, writer] {
    AwaitFullPipe();
    pthread_kill(writer, SIGINT);
  });
  EXPECT_FALSE(WriteFrame(Lots.data(), Lots.size()));
  breaker.join();
  RemoveTerminalSignals();
  EXPECT_EQ(BreakRequested, 1);
}

// Ctrl+Z cuts a frame write that the terminal holds up in the same way, and
// until the suspend is taken every frame write gives up at once.
TEST_F(OutputToPipe, CtrlZCutsAFrameWriteTheTerminalHolds) {
  ASSERT_TRUE(InstallTerminalSignals());
  pthread_t writer = pthread_self();
  std::thread stopper([this, writer] {
    AwaitFullPipe();
    pthread_kill(writer, SIGTSTP);
  });
  EXPECT_EQ(WriteAll(STDOUT_FILENO, Lots.data(), Lots.size()), WriteCutBySuspend);
  stopper.join();
  EXPECT_TRUE(SuspendRequested());
  int before = 0;
  int after = 0;
  EXPECT_EQ(ioctl(Ends[0], FIONREAD, &before), 0);
  EXPECT_FALSE(WriteFrame("frame", 5));
  EXPECT_EQ(ioctl(Ends[0], FIONREAD, &after), 0);
  EXPECT_EQ(after, before);
  EXPECT_TRUE(TakeSignalEvents().Suspended);
  EXPECT_FALSE(SuspendRequested());
  RemoveTerminalSignals();
}

}  // namespace
