/*
 * Changes the cursor flag in the Screen model and drains waiting keys; with none waiting, LastKey
 * stays as it was.
 */
#include "shell/cursor_and_keyboard.h"

#include "console/console.h"
#include "shell/shell_state.h"

void CursorOff() {
  Screen.CursorVisible = false;
  Screen.Changed = true;
}

void CursorOn() {
  Screen.CursorVisible = true;
  Screen.Changed = true;
}

void FlushKeyboard() {
  while (KeyAvailable()) ShellState.LastKey = GetKey();
}
