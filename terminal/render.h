// The screen model on the terminal: each frame written by our own frame
// writer, in one write, the 80x25 picture at the top-left of the terminal,
// or the notice when the terminal is too small for it. The last frame, on
// the way out, never blocks on a terminal that has stopped reading.
#pragma once

#include "terminal/screen/description.h"

// Starts drawing on this terminal: the first frame takes the screen (the
// alternate screen, the cursor hidden, a blank page) and, for a terminal
// smaller than the picture, asks it for room.
void StartRenderer(const TerminalDescription& terminal);

// Shows the model as it is now (the console backend's Render).
void RenderScreen();

// The run's last screen, before the terminal is given back: the model as it
// is, with the terminal's cursor at the model's, shown or hidden. What the
// terminal does not take in time is dropped (terminal/leave.h).
void RenderLastScreen();

// True when the terminal keeps the last screen in sight once it is given
// back: it has no alternate screen, and the picture (not the notice) went
// out whole.
bool LastScreenStays();

// Draws everything again after the terminal's size or contents changed
// behind the program's back (window-size change, resume after a stop).
void RedrawWholeScreen();

// After the terminal was given back for a while: the next frame takes the
// screen again.
void RetakeScreen();
