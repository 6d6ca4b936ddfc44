#include "terminal/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>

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

// What every end that cannot wait does before the process goes.
void EndJobAndGiveBackTerminal() {
  EndPrinterJobOnSignal();  // a print job cut short is no job, even to a command deaf to SIGTERM
  GiveBackTerminal(true);  // what the terminal does not take is dropped
}

void OnEnd(int signalNumber) {
  EndJobAndGiveBackTerminal();
  _exit(128 + signalNumber);
}

// The faults: the program dies of them as it would without a handler (the
// shell and a core dump see the real cause), but gives the terminal back
// first. The handler runs on a stack of its own, so that a stack overflow
// gets here too. Its action is the default again as it starts (SA_RESETHAND)
// and every signal is held while it runs, so a fault within it is the
// kernel's to end with the default action: it never comes back here.
constexpr int FaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction ActionsBeforeFaults[std::size(FaultSignals)];

alignas(16) char FaultStack[64 * 1024];
stack_t StackBeforeFaults;

void OnFault(int signalNumber) {
  EndJobAndGiveBackTerminal();
  raise(signalNumber);  // the default action already: held until unblocked
  sigset_t own;
  sigemptyset(&own);
  sigaddset(&own, signalNumber);
  sigprocmask(SIG_UNBLOCK, &own, nullptr);  // the process ends here
  _exit(128 + signalNumber);  // not reached
}

void InstallFaultHandlers() {
  stack_t own = {};
  own.ss_sp = FaultStack;
  own.ss_size = sizeof FaultStack;
  sigaltstack(&own, &StackBeforeFaults);
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = OnFault;
  sigfillset(&action.sa_mask);
  action.sa_flags = SA_ONSTACK | SA_RESETHAND;
  for (std::size_t index = 0; index < std::size(FaultSignals); ++index) {
    sigaction(FaultSignals[index], &action, &ActionsBeforeFaults[index]);
  }
}

// The actions and the signal stack as they were (the default ones, or a
// sanitizer's).
void RemoveFaultHandlers() {
  for (std::size_t index = 0; index < std::size(FaultSignals); ++index) {
    sigaction(FaultSignals[index], &ActionsBeforeFaults[index], nullptr);
  }
  sigaltstack(&StackBeforeFaults, nullptr);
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
  InstallFaultHandlers();
  return true;
}

void RemoveTerminalSignals() {
  for (const SignalHandler& entry : Handlers) SetHandler(entry.Signal, SIG_DFL);
  RemoveFaultHandlers();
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
