/*
 * Turns signals that arrive at arbitrary moments into flags the input loop can read when it is
 * ready. A handler raises its flag and then writes a byte to a pipe, whose read end the loop can
 * wait on; TakeSignalEvents drains the pipe and hands the flags over. Ending signals bypass the
 * loop: OnEnd puts the terminal back from the copy that SetSignalRestore left, then exits.
 */
#include "terminal/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "console/console.h"
#include "console/program_end.h"
#include "terminal/terminal_output.h"

namespace {

volatile std::sig_atomic_t ResizePending = 0;
volatile std::sig_atomic_t SuspendPending = 0;
volatile std::sig_atomic_t ContinuePending = 0;

int WakePipe[2] = {-1, -1};

volatile std::sig_atomic_t RestoreArmed = 0;
termios RestoreModes;
char RestoreBytes[256];
std::size_t RestoreCount = 0;

void Wake() {
  // A handler can run between a failed call and the code that reads its errno, so the write here
  // must not leave its own value behind.
  int savedErrno = errno;
  char byte = 0;
  ssize_t written = write(WakePipe[1], &byte, 1);
  (void)written;  // a full pipe already wakes the loop
  errno = savedErrno;
}

void OnBreak(int) {
  BreakRequested = 1;
  Wake();
}

void OnResize(int) {
  ResizePending = 1;
  Wake();
}

void OnSuspend(int) {
  SuspendPending = 1;
  Wake();
}

void OnContinue(int) {
  ContinuePending = 1;
  Wake();
}

void OnEnd(int signalNumber) {
  // A negative number addresses a whole process group; the check matters because kill(0, ...)
  // would hit this program's own group.
  if (JobGroupToEnd > 0) kill(-JobGroupToEnd, SIGTERM);  // a print job cut short is no job
  if (RestoreArmed) {
    WriteAll(STDOUT_FILENO, RestoreBytes, RestoreCount);  // nothing more can be done on the way out
    tcsetattr(STDIN_FILENO, TCSANOW, &RestoreModes);
  }
  _exit(128 + signalNumber);
}

struct SignalHandler {
  int Signal;
  void (*Handler)(int);
};

constexpr SignalHandler Handlers[] = {
    {SIGINT, OnBreak},      {SIGWINCH, OnResize}, {SIGTSTP, OnSuspend}, {SIGCONT, OnContinue},
    {SIGTERM, OnEnd},       {SIGHUP, OnEnd},      {SIGQUIT, OnEnd},
};

void SetHandler(int signalNumber, void (*handler)(int)) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  // Other signals are blocked while a handler runs, so the handlers do not interrupt one another.
  sigfillset(&action.sa_mask);
  // The break key and Ctrl+Z interrupt a write that a stalled printer holds
  // up, so that they are acted on; other signals let interrupted calls go on.
  action.sa_flags = signalNumber == SIGINT || signalNumber == SIGTSTP ? 0 : SA_RESTART;
  sigaction(signalNumber, &action, nullptr);
}

void ClearSignalFlags() {
  ResizePending = 0;
  SuspendPending = 0;
  ContinuePending = 0;
}

}  // namespace

bool InstallTerminalSignals() {
  if (pipe2(WakePipe, O_NONBLOCK | O_CLOEXEC) != 0) return false;
  ClearSignalFlags();
  RestoreArmed = 0;
  SetHandler(SIGPIPE, SIG_IGN);
  for (const SignalHandler& entry : Handlers) SetHandler(entry.Signal, entry.Handler);
  return true;
}

void SetSignalRestore(const termios& modes, const char* bytes, std::size_t count) {
  // Disarmed during the copy, so that OnEnd does not restore from a half-filled one; bytes past
  // 256 are cut.
  RestoreArmed = 0;
  RestoreModes = modes;
  RestoreCount = count < sizeof RestoreBytes ? count : sizeof RestoreBytes;
  std::memcpy(RestoreBytes, bytes, RestoreCount);
  RestoreArmed = 1;
}

void RemoveTerminalSignals() {
  // The handlers go before the pipe is closed, as they write to it.
  for (const SignalHandler& entry : Handlers) SetHandler(entry.Signal, SIG_DFL);
  RestoreArmed = 0;
  for (int& descriptor : WakePipe) {
    if (descriptor >= 0) close(descriptor);
    descriptor = -1;
  }
}

int SignalWakeDescriptor() { return WakePipe[0]; }

SignalEvents TakeSignalEvents() {
  char drain[64];
  while (read(WakePipe[0], drain, sizeof drain) > 0) {
  }
  SignalEvents events = {ResizePending != 0, SuspendPending != 0, ContinuePending != 0};
  ClearSignalFlags();
  return events;
}

void StopUntilContinued() {
  SetHandler(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);
  SetHandler(SIGTSTP, OnSuspend);
}
