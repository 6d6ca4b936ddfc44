// The screen model drawn into the one ncurses screen: each cell's code page
// 437 glyph in its PC colours, the 80x25 picture at the top-left of the
// terminal, the cursor where the model has it. ncurses' refresh sends only
// the cells that changed, in one write.
#pragma once

// After ncurses has set up the terminal: the locale's glyphs, the terminal's
// colours, nothing drawn yet.
void StartRenderer();

// Shows the model as it is now (the console backend's Render).
void RenderScreen();

// Draws everything again after the terminal's size or contents changed
// behind the program's back (window-size change, resume after a stop).
void RedrawWholeScreen();
