// The console on a real terminal, described by terminfo: renders the screen
// model, decodes keys into DOS codes, watches the break key and signals, and
// on every way out draws the last screen and restores the terminal.
#pragma once

#include <cstddef>

#include "console/console.h"

// Takes over the terminal on standard input and output. Returns false, with
// a one-line reason, when they are not a terminal or terminfo does not know
// it; nothing is drawn then.
bool OpenTerminal(char* reason, std::size_t reasonSize);

// Draws the run's last screen, then gives the terminal back as it was:
// modes, cursor, main screen, colours, and the window size where the program
// changed it. Never waits long for a terminal that has stopped reading.
// Safe to call at every end, and more than once.
void CloseTerminal();

// After CloseTerminal: whether the run's last report is to be repeated on
// standard error. Not where the terminal keeps the last screen in sight (no
// alternate screen) and that screen shows the report; not either where the
// terminal stopped reading and standard error is a terminal too.
bool ReportNeedsRepeating(const char* report);

// Ctrl+Z: gives the terminal back, stops, and takes it again once continued
// (the caller then draws the whole screen).
void SuspendTerminal();

extern const ConsoleBackend TerminalBackend;
