#include "shell/reader_run.h"

#include "console/program_end.h"
#include "shell/cursor_and_keyboard.h"
#include "shell/main_menu.h"
#include "shell/shell_state.h"
#include "shell/title_screen.h"
#include "viewer/article_pager.h"
#include "viewer/printer_device.h"

namespace {

// After console start-up, in the driver's order: the stages, then a blank
// screen, no waiting keys and the cursor shown again.
void Run() {
  OpenPrinter();
  CursorOff();
  SetBackground(0);
  TitleScreen();
  ShellState.CurrentFile.Assign("README.007");
  ViewFile();
  MainMenu();
  DefineWindow(1, 1, 80, 25);
  SetBackground(0);
  ClearWindow();
  FlushKeyboard();
  CursorOn();
}

}  // namespace

int RunReader(const ConsoleBackend& backend) {
  ResetProgramEnd();
  ResetShellState();
  StartConsole(backend);
  int exitCode = CallUntilEnd(Run);
  if (exitCode == RoutineReturned) exitCode = 0;
  ResetShellState();
  return exitCode;
}
