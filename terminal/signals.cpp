#include "terminal/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "dos/console.h"
#include "dos/printer_port.h"
#include "dos/program_end.h"
#include "terminal/leave.h"

namespace {

volatile std::sig_atomic_t ResizePending = 0;
volatile std::sig_atomic_t SuspendPending = 0;
volatile std::sig_atomic_t ContinuePending = 0;

int WakePipe[2] = {-1, -1};

void Wake() {
  int savedErrno = errno;
  char byte = 0;
  ssize_t written = write(WakePipe[1], &byte, 1);
  (void)written;  // a full pipe already wakes the loop
  errno = savedErrno;
}

// A frame write that the terminal holds up gives up at once (the output
// no longer blocks), and the input loop wakes.
void StopWaitingOnOutput() {
  int savedErrno = errno;
  StopBlockingOutput();
  errno = savedErrno;
  Wake();
}

// The run is ending, and the terminal may have stopped reading.
void OnBreak(int) {
  BreakRequested = 1;
  StopWaitingOnOutput();
}

void OnResize(int) {
  ResizePending = 1;
  Wake();
}

// The stop comes at once, even when the terminal has stopped reading; the
// terminal is given back blocking before the process stops.
void OnSuspend(int) {
  SuspendPending = 1;
  StopWaitingOnOutput();
}

void OnContinue(int) {
  ContinuePending = 1;
  Wake();
}

void OnEnd(int signalNumber) {
  EndPrinterJobOnSignal();  // a print job cut short is no job, even to a command deaf to SIGTERM
  GiveBackTerminal(true);  // what the terminal does not take is dropped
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
  SetHandler(SIGPIPE, SIG_IGN);
  for (const SignalHandler& entry : Handlers) SetHandler(entry.Signal, entry.Handler);
  return true;
}

void RemoveTerminalSignals() {
  for (const SignalHandler& entry : Handlers) SetHandler(entry.Signal, SIG_DFL);
  for (int& descriptor : WakePipe) {
    if (descriptor >= 0) close(descriptor);
    descriptor = -1;
  }
}

void IgnoreStopKeys() {
  SetHandler(SIGINT, SIG_IGN);
  SetHandler(SIGTSTP, SIG_IGN);
}

int SignalWakeDescriptor() { return WakePipe[0]; }

bool SuspendRequested() { return SuspendPending != 0; }

SignalEvents TakeSignalEvents() {
  char drain[64];
  while (read(WakePipe[0], drain, sizeof drain) > 0) {
  }
  SignalEvents events = {ResizePending != 0, SuspendPending != 0, ContinuePending != 0};
  ClearSignalFlags();
  return events;
}

void GiveBackTerminalAndStop() {
  // Held until the process stops: their handlers would make the output
  // non-blocking again after it was given back.
  sigset_t held;
  sigset_t before;
  sigemptyset(&held);
  sigaddset(&held, SIGINT);
  sigaddset(&held, SIGTSTP);
  sigprocmask(SIG_BLOCK, &held, &before);
  GiveBackTerminal(false);
  SetHandler(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);  // pending, with a Ctrl+Z that came meanwhile: one stop
  sigset_t suspend;
  sigemptyset(&suspend);
  sigaddset(&suspend, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &suspend, nullptr);  // stops here until continued
  SetHandler(SIGTSTP, OnSuspend);
  sigprocmask(SIG_SETMASK, &before, nullptr);  // a break key that came meanwhile comes now
}
