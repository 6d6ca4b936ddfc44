// The console realised on a web page: the page's script paints the screen
// model on a canvas and collects key presses; while the program waits for a
// key or a pause, it is suspended (Asyncify) and the page is idle.
#pragma once

#include "dos/console.h"

extern const ConsoleBackend WebBackend;

// True once the reader has asked the page for a fresh start (another copy of
// the issue, or "Start again"); the run then ends at its next wait.
bool WebFreshStartAsked();

// Lets the page run its own tasks (painting, key presses, a fresh start) in
// the middle of long work, such as a print job of a large article.
void YieldToPage();
