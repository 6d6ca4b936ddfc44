// Every way of dying gives the terminal back. A fault while the program
// holds the terminal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, sent or
// real, a stack overflow, an end outside any run) writes the give-back
// bytes and sets the shell's modes again, and the process still dies of
// that signal. A give-back string of any length that terminfo can hold goes
// out whole.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dos/program_end.h"
#include "terminal/screen/frame_writer.h"
#include "terminal/leave.h"
#include "terminal/signals.h"

namespace {

const char LeaveText[] = "\033[m\033[39;49m\033[?25h\033[?1049l";

// ---- Ways of dying ---------------------------------------------------------

void WriteToAReadOnlyPage() {
  void* page = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (page == MAP_FAILED) _exit(90);
  *static_cast<volatile char*>(page) = 1;
}

// A mapping past the end of its (empty) file: the kernel answers SIGBUS.
void ReadPastAFilesEnd() {
  int file = memfd_create("empty", 0);
  void* page = file < 0 ? MAP_FAILED : mmap(nullptr, 4096, PROT_READ, MAP_SHARED, file, 0);
  if (page == MAP_FAILED) _exit(90);
  (void)*static_cast<volatile char*>(page);
}

// Deeper until the stack runs out; the use after the call keeps every frame.
volatile int Depth = 0;
int Recurse() {
  volatile char frame[1024];
  frame[0] = static_cast<char>(Depth);
  Depth = Depth + 1;
  if (Depth < 0) return 0;  // never: the stack ends first
  return Recurse() + frame[0];
}
void OverflowTheStack() { std::exit(Recurse()); }

void EndOutsideAnyRun() { EndProgram(1); }

struct Death {
  const char* Name;
  void (*Die)();
  int Signal;
};

constexpr Death Deaths[] = {
    {"SIGSEGV sent", [] { raise(SIGSEGV); }, SIGSEGV},
    {"SIGBUS sent", [] { raise(SIGBUS); }, SIGBUS},
    {"SIGFPE sent", [] { raise(SIGFPE); }, SIGFPE},
    {"SIGILL sent", [] { raise(SIGILL); }, SIGILL},
    {"SIGABRT sent", [] { raise(SIGABRT); }, SIGABRT},
    {"a write to a read-only page", WriteToAReadOnlyPage, SIGSEGV},
    {"a read past a mapped file's end", ReadPastAFilesEnd, SIGBUS},
    {"a stack overflow", OverflowTheStack, SIGSEGV},
    {"abort", std::abort, SIGABRT},
    {"an end outside any run", EndOutsideAnyRun, SIGABRT},
};

// ---- A terminal for the dying process --------------------------------------

// A pseudo-terminal whose modes are the shell's, "cooked".
class DyingOnATerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    Master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(Master, 0);
    ASSERT_EQ(grantpt(Master), 0);
    ASSERT_EQ(unlockpt(Master), 0);
    Slave = open(ptsname(Master), O_RDWR | O_NOCTTY);
    ASSERT_GE(Slave, 0);
    ASSERT_EQ(tcgetattr(Slave, &ShellModes), 0);
    fcntl(Master, F_SETFL, O_NONBLOCK);
  }
  void TearDown() override {
    close(Slave);
    close(Master);
  }

  // Runs die in a child that holds the terminal as the program does (raw
  // modes, the handlers installed; with removed, given back and the
  // handlers removed again), without a core file; answers its wait status.
  int DieHoldingTheTerminal(void (*die)(), bool removed = false) {
    pid_t child = fork();
    if (child == 0) {
      rlimit noCore = {0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      // The faults' actions the default ones, as in the program (a
      // sanitizer's own would report instead once the handlers are removed).
      for (const Death& death : Deaths) signal(death.Signal, SIG_DFL);
      dup2(Slave, STDIN_FILENO);
      dup2(Slave, STDOUT_FILENO);
      termios raw = ShellModes;
      cfmakeraw(&raw);
      tcsetattr(STDIN_FILENO, TCSANOW, &raw);
      PrepareLeaving(ShellModes, LeaveText, std::strlen(LeaveText));
      if (!InstallTerminalSignals()) _exit(91);
      if (removed) {
        GiveBackTerminal(true);
        RemoveTerminalSignals();
      }
      die();
      _exit(92);  // it lived on
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
  }

  std::string Output() {
    std::string output;
    char part[4096];
    ssize_t count;
    while ((count = read(Master, part, sizeof part)) > 0) output.append(part, static_cast<std::size_t>(count));
    return output;
  }

  bool ShellModesBack() {
    termios now;
    if (tcgetattr(Slave, &now) != 0) return false;
    return now.c_iflag == ShellModes.c_iflag && now.c_oflag == ShellModes.c_oflag &&
           now.c_lflag == ShellModes.c_lflag && now.c_cflag == ShellModes.c_cflag &&
           std::memcmp(now.c_cc, ShellModes.c_cc, sizeof now.c_cc) == 0;
  }

  int Master = -1;
  int Slave = -1;
  termios ShellModes;
};

TEST_F(DyingOnATerminal, EveryFaultGivesTheTerminalBackThenDiesOfItsSignal) {
  for (const Death& death : Deaths) {
    int status = DieHoldingTheTerminal(death.Die);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == death.Signal)
        << death.Name << ": " << (WIFSIGNALED(status) ? "died of signal " : "exit code ")
        << (WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status)) << ", not of " << death.Signal;
    EXPECT_EQ(Output(), LeaveText) << death.Name << ": not given back";
    EXPECT_TRUE(ShellModesBack()) << death.Name << ": the shell's modes are not back";
    tcsetattr(Slave, TCSANOW, &ShellModes);
  }
}

// Once the terminal is given back and the handlers are removed, a fault is
// the default's alone: nothing is written to the shell's screen a second time.
TEST_F(DyingOnATerminal, AfterTheEndAFaultWritesNothingMore) {
  int status = DieHoldingTheTerminal([] { raise(SIGSEGV); }, true);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV);
  EXPECT_EQ(Output(), LeaveText);
}

// ---- Give-back strings of any length ---------------------------------------

// The four capabilities each as long as terminfo lets one string be: the
// give-back bytes hold them all, and every byte reaches the terminal.
TEST(LongGiveBack, TheLongestCapabilitiesGoBackWhole) {
  constexpr std::size_t Longest = 32767;  // a whole entry's string table, but its end
  std::string strings[4];
  for (int which = 0; which < 4; ++which) {
    strings[which] = std::string(Longest - 8, static_cast<char>('a' + which)) + "\033[?1049l";
  }
  TerminalDescription terminal = {};
  terminal.ResetLooks = strings[0].c_str();
  terminal.OriginalColours = strings[1].c_str();
  terminal.CursorShown = strings[2].c_str();
  terminal.LeaveScreen = strings[3].c_str();
  static char bytes[LeavingBytesRoom];
  FrameBuffer leave = {bytes, sizeof bytes, 0, nullptr};
  AppendLeaveScreen(terminal, leave);
  std::string expected = strings[0] + strings[1] + strings[2] + strings[3];
  ASSERT_EQ(std::string(bytes, leave.Count), expected);

  // A pipe that holds them all stands for the terminal.
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_GE(fcntl(ends[1], F_SETPIPE_SZ, 2 * static_cast<int>(expected.size())), static_cast<int>(expected.size()));
  int savedOutput = dup(STDOUT_FILENO);
  dup2(ends[1], STDOUT_FILENO);
  termios modes = {};
  tcgetattr(STDIN_FILENO, &modes);  // a terminal the tests run on keeps its own
  PrepareLeaving(modes, bytes, leave.Count);
  GiveBackTerminal(false);
  dup2(savedOutput, STDOUT_FILENO);
  close(savedOutput);
  close(ends[1]);
  std::string received;
  char part[4096];
  ssize_t count;
  while ((count = read(ends[0], part, sizeof part)) > 0) received.append(part, static_cast<std::size_t>(count));
  close(ends[0]);
  EXPECT_TRUE(received == expected) << received.size() << " of " << expected.size() << " bytes given back";
}

}  // namespace
