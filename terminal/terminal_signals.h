// Signals while the program holds the terminal. The handlers only set flags
// and wake the input loop through a pipe, except for the ends that cannot
// wait (SIGTERM, SIGHUP, SIGQUIT): those give the terminal back themselves,
// with async-signal-safe calls only, and exit with 128 + the signal number.
#pragma once

#include <termios.h>

#include <cstddef>

// Installs the handlers and ignores SIGPIPE. False when the wake-up pipe cannot be made.
bool InstallTerminalSignals();

// What an ending signal restores: these terminal modes, then these bytes
// written to standard output. Until this is called it restores nothing.
void SetSignalRestore(const termios& modes, const char* bytes, std::size_t count);

// Default handlers again (SIGPIPE stays ignored), nothing to restore.
void RemoveTerminalSignals();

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
