// The screen model on the terminal: each frame written by our own frame
// writer, in one write, the 80x25 picture at the top-left of the terminal,
// or the notice when the terminal is too small for it.
#pragma once

#include "terminal/terminal_description.h"

// Starts drawing on this terminal: the first frame takes the screen (the
// alternate screen, the cursor hidden, a blank page).
void StartRenderer(const TerminalDescription& terminal);

// Shows the model as it is now (the console backend's Render).
void RenderScreen();

// Draws everything again after the terminal's size or contents changed
// behind the program's back (window-size change, resume after a stop).
void RedrawWholeScreen();

// After the terminal was given back for a while: the next frame takes the
// screen again.
void RetakeScreen();
