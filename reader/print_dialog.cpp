#include "reader/print_dialog.h"

#include "dos/console.h"
#include "dos/line_reader.h"
#include "dos/printer_port.h"
#include "dos/program_end.h"
#include "reader/article_pager.h"
#include "reader/shell_state.h"

namespace {

constexpr const char* ChoicePrompt =
    "Press \"S\" to Print Screen ,\"F\" to Print File or \"Q\" to Quit...";
constexpr const char* NotReadyText = "Device Not Ready...";
constexpr const char* SendingText = "Sending File to Printer... ";
constexpr int ChoicePromptColumn = 10;
constexpr int NotReadyColumn = 32;
constexpr int SendingColumn = 30;
constexpr int NotReadyPauseMs = 2000;

void ShowInRow(const char* text, int column) {
  ClearWindow();
  PlaceCursor(column, 1);
  PutText(text);
}

// The 23 slots of PageBuffer and a form feed.
void PrintScreen() {
  ShowInRow(SendingText, SendingColumn);
  for (const auto& slot : ShellState.PageBuffer) SendPrinterLine(slot);
  SendFormFeedLine();
}

// Every line of ShellState.CurrentFile, from its start, through its own
// handle, and a form feed; the pager's place in the file stays as it was.
void PrintFile() {
  ShowInRow(SendingText, SendingColumn);
  if (!OpenTextFile(ShellState.PrintHandle, ShellState.CurrentFile)) MissingFile();
  // The file as it stood when the job began: a printer that appends to this
  // very file must not feed the job its own lines.
  KeepTextFileToItsSize(ShellState.PrintHandle);
  while (!TextFileAtEnd(ShellState.PrintHandle)) {
    ReadTextLine(ShellState.PrintHandle, ShellState.LineText);
    SendPrinterLine(ShellState.LineText);
  }
  SendFormFeedLine();
  CloseTextFile(ShellState.PrintHandle);
}

// Runs one print job. A run that ends in the middle of it (the break key, a
// refused write, a failed read) cuts the job first, so that a print command
// never takes half a job for a whole one.
void RunJob(void (*job)()) {
  int exitCode = CallUntilEnd(job);
  if (exitCode == RoutineReturned) return;
  CutPrinterJob();
  EndProgram(exitCode);
}

}  // namespace

void PrintDialog(bool AtFileEnd) {
  if (AtFileEnd) ShowInRow(ChoicePrompt, ChoicePromptColumn);
  ShellState.PrinterState = PrinterStatus(0);
  if (ShellState.PrinterState & PrinterIoErrorBit) {
    ShowInRow(NotReadyText, NotReadyColumn);
    PauseMs(NotReadyPauseMs);
    return;
  }
  if (!AtFileEnd) ShowInRow(ChoicePrompt, ChoicePromptColumn);
  for (;;) {
    std::uint8_t key = UpperCase(GetKey());
    if (key == 'S') RunJob(PrintScreen);
    if (key == 'F') RunJob(PrintFile);
    if (key == 'S' || key == 'F' || key == 'Q') return;
  }
}

PrintJobNaming CurrentPrintJob() {
  // Only a whole-file job reads the file through PrintHandle.
  return {ShellState.CurrentFile.Chars, ShellState.CurrentFile.Length, ShellState.PrintHandle.Handle >= 0,
          ShellState.ViewPage};
}
