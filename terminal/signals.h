// Signals while the program holds the terminal. The handlers only set flags
// and wake the input loop through a pipe, except for the ends that cannot
// wait (SIGTERM, SIGHUP, SIGQUIT): those end a running print job's command
// group, give the terminal back themselves (terminal/leave.h, without
// blocking), and exit with 128 + the signal number. The faults (SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGABRT) do the same on a stack of their own, then
// die of their signal with its default action.
// The break key (SIGINT) and Ctrl+Z (SIGTSTP) also stop output from
// blocking, so that a frame write held up by a terminal that stopped reading
// gives up.
#pragma once

// Installs the handlers and ignores SIGPIPE. False when the wake-up pipe cannot be made.
bool InstallTerminalSignals();

// Default handlers again (SIGPIPE stays ignored); the faults' actions and
// the signal stack as they were before.
void RemoveTerminalSignals();

// While the run ends: Ctrl+C and Ctrl+Z do nothing more (their handlers
// would make the output non-blocking behind the shell's back).
void IgnoreStopKeys();

// The descriptor that becomes readable when a signal came in.
int SignalWakeDescriptor();

struct SignalEvents {
  bool Resized;    // SIGWINCH
  bool Suspended;  // SIGTSTP (Ctrl+Z): the terminal is to be given back, then the process stops
  bool Continued;  // SIGCONT: the terminal's contents are unknown
};

// What came in since the last call; empties the wake-up pipe.
SignalEvents TakeSignalEvents();

// True from Ctrl+Z until TakeSignalEvents takes it: frame writes give up
// meanwhile, so that nothing stands between the program and the stop.
bool SuspendRequested();

// Gives the terminal back (GiveBackTerminal, the window's size left as it
// is) and stops the process as Ctrl+Z would have without a handler; returns
// once it is continued. A Ctrl+C or Ctrl+Z that comes meanwhile is acted on
// only then.
void GiveBackTerminalAndStop();
