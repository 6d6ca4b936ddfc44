// The console on a real terminal, described by terminfo: renders the screen
// model, decodes keys into DOS codes, watches the break key and signals, and
// restores the terminal on every way out.
#pragma once

#include <cstddef>

#include "console/console.h"

// Takes over the terminal on standard input and output. Returns false, with
// a one-line reason, when they are not a terminal or terminfo does not know
// it; nothing is drawn then.
bool OpenTerminal(char* reason, std::size_t reasonSize);

// Gives the terminal back as it was: modes, cursor, main screen, colours.
// Safe to call at every end, and more than once.
void CloseTerminal();

// Ctrl+Z: gives the terminal back, stops, and takes it again once continued
// (the caller then draws the whole screen).
void SuspendTerminal();

extern const ConsoleBackend TerminalBackend;
