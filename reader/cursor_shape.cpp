/*
 * Sets the cursor flag in the shared Screen model and marks the model changed.
 */
#include "reader/cursor_shape.h"

#include "dos/screen_model.h"

void CursorOff() {
  Screen.CursorVisible = false;
  Screen.Changed = true;
}

void CursorOn() {
  Screen.CursorVisible = true;
  Screen.Changed = true;
}
