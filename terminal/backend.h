// The console on a real terminal, described by terminfo: renders the screen
// model, decodes keys into DOS codes, watches the break key and signals, and
// on every way out draws the last screen and restores the terminal.
#pragma once

#include <cstddef>

#include "dos/console.h"

// Takes over the terminal on standard input and output. Returns false, with
// a one-line reason, when they are not a terminal or terminfo does not know
// it; nothing is drawn then.
bool OpenTerminal(char* reason, std::size_t reasonSize);

// Draws the run's last screen, then gives the terminal back as it was:
// modes, cursor, main screen, colours, and the window size where the program
// changed it. Never waits long for a terminal that has stopped reading.
// The run's last message (LastMessage), which the caller repeats on
// standard error, is emptied where the report is shown already: the
// terminal has no alternate screen and its last screen shows it. It is
// emptied too where the terminal stopped reading and standard error is a
// terminal, which would not take it either. Safe to call at every end, and
// more than once.
void CloseTerminal();

extern const ConsoleBackend TerminalBackend;
