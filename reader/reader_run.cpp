#include "reader/reader_run.h"

#include "dos/printer_port.h"
#include "dos/program_end.h"
#include "dos/screen_model.h"
#include "reader/article_pager.h"
#include "reader/flush_keyboard.h"
#include "reader/main_menu.h"
#include "reader/shell_state.h"
#include "reader/title_screen.h"

namespace {

// After console start-up, in the driver's order: the stages, then a blank
// screen, no waiting keys and the cursor shown again.
void Run() {
  OpenPrinter();
  SetCursorShown(false);  // hidden while the reader draws its screens
  SetBackground(0);
  TitleScreen();
  ShellState.CurrentFile.Assign("README.007");
  ViewFile();
  MainMenu();
  DefineWindow(1, 1, 80, 25);
  SetBackground(0);
  ClearWindow();
  FlushKeyboard();
  SetCursorShown(true);
}

}  // namespace

int RunReader(const ConsoleBackend& backend, const PrinterPort& printer) {
  ResetProgramEnd();
  ResetShellState();
  StartConsole(backend);
  InstallPrinterPort(printer);
  int exitCode = CallUntilEnd(Run);
  if (exitCode == RoutineReturned) exitCode = 0;
  ResetShellState();
  return exitCode;
}
