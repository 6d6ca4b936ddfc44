// Frames for the terminal, built from the screen model and what the terminal
// shows already: only the cells that changed, the cursor moved only where it
// is not, attributes and colours only where they differ from the last ones
// written (they carry over from frame to frame). Pure: the bytes go into a
// buffer, which the caller hands to the terminal in one write.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dos/screen_model.h"
#include "terminal/screen/blank_looks.h"
#include "terminal/screen/description.h"
#include "terminal/screen/forms.h"

// A frame's bytes. One that outgrows the buffer hands over what it holds so
// far (Spill) and goes on; without a Spill, what does not fit is dropped.
struct FrameBuffer {
  char* Bytes;
  std::size_t Capacity;
  std::size_t Count;
  void (*Spill)(const char* bytes, std::size_t count);
};

// What the terminal shows, as far as the frames written so far tell.
struct TerminalShadow {
  int Columns, Rows;          // the terminal's size
  RowCells Cells[ScreenRows]; // each cell's character byte and the look it was drawn with
  bool CellsKnown;            // false: every cell is drawn
  int CursorColumn, CursorRow;  // 1-based; 0: not known
  TerminalLooks Looks;        // as last written
  int CursorVisible;  // 1 shown, 0 hidden, -1 not known
};

// Appends a capability string without its padding delays ($<...>); a null
// one appends nothing.
void AppendCapability(FrameBuffer& frame, const char* capability);

// Taking the terminal: the alternate screen, line drawing enabled, the
// cursor hidden, the screen cleared.
void AppendEnterScreen(const TerminalForms& terminal, TerminalShadow& shown, FrameBuffer& frame);

// Attributes off, the screen blank, the cursor at the top-left.
void AppendClearScreen(const TerminalForms& terminal, TerminalShadow& shown, FrameBuffer& frame);

// The model's cells that differ from the shadow, then its cursor. A line
// feed moves the cursor down only: the terminal's modes send it as it is.
void AppendScreen(const TerminalForms& terminal, TerminalShadow& shown, FrameBuffer& frame);

// Instead of a picture that does not fit the terminal's size: one line that
// says so, on a blank screen.
void AppendSizeNotice(const TerminalForms& terminal, TerminalShadow& shown, FrameBuffer& frame);

// The terminal's cursor to the model's, shown or hidden: where the shell
// goes on once the last picture is left standing.
void AppendCursorPlace(const TerminalForms& terminal, TerminalShadow& shown, FrameBuffer& frame);

// Giving the terminal back: attributes and colours off, the cursor shown,
// the main screen.
void AppendLeaveScreen(const TerminalDescription& terminal, FrameBuffer& frame);
