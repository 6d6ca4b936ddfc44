/*
 * Holds the one ShellState and resets it in place: both files are closed, then the other members
 * are emptied or zeroed.
 */
#include "reader/shell_state.h"

ShellStateRecord ShellState;

void ResetShellState() {
  CloseTextFileQuietly(ShellState.PrintHandle);
  CloseTextFileQuietly(ShellState.ViewHandle);
  ShellState.CurrentFile.Clear();
  ShellState.ColorIndex = 0;
  ShellState.LineCount = 0;
  ShellState.ViewPage = 0;
  ShellState.LineText.Clear();
  ShellState.LastKey = 0;
  for (auto& slot : ShellState.PageBuffer) slot.Clear();
  ShellState.PrinterState = 0;
}
