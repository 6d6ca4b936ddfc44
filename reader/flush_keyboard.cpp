/*
 * Takes keys until none waits; with none waiting at the start, LastKey stays untouched.
 */
#include "reader/flush_keyboard.h"

#include "dos/console.h"
#include "reader/shell_state.h"

void FlushKeyboard() {
  while (KeyAvailable()) ShellState.LastKey = GetKey();
}
