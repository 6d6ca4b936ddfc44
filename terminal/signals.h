// Signals while the program holds the terminal. The handlers only set flags
// and wake the input loop through a pipe, except for the ends that cannot
// wait (SIGTERM, SIGHUP, SIGQUIT): those give the terminal back themselves
// (terminal_leave, without blocking), and exit with 128 + the signal number.
// The break key (SIGINT) also stops output from blocking, so that a frame
// write held up by a terminal that stopped reading gives up.
#pragma once

// Installs the handlers and ignores SIGPIPE. False when the wake-up pipe cannot be made.
bool InstallTerminalSignals();

// Default handlers again (SIGPIPE stays ignored).
void RemoveTerminalSignals();

// While the run ends: Ctrl+C does nothing more.
void IgnoreBreakKey();

// The descriptor that becomes readable when a signal came in.
int SignalWakeDescriptor();

struct SignalEvents {
  bool Resized;    // SIGWINCH
  bool Suspended;  // SIGTSTP (Ctrl+Z): the terminal is to be given back, then the process stops
  bool Continued;  // SIGCONT: the terminal's contents are unknown
};

// What came in since the last call; empties the wake-up pipe.
SignalEvents TakeSignalEvents();

// Stops the process as Ctrl+Z would have without a handler, and returns once
// it is continued.
void StopUntilContinued();
