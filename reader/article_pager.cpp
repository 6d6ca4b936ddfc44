/*
 * Shows the file named in the shell state page by page: a status line on row 1, text below it and
 * a key prompt on row 25. ViewFile opens the file and alternates between filling a page and
 * waiting for a key, until the reader exits or the file ends, when a prompt without "continue"
 * takes over. Each line shown is also kept in the page buffer. Window and background stay in force
 * between calls, so each step relies on what the one before it set.
 */
#include "reader/article_pager.h"

#include <cstdio>

#include "dos/console.h"
#include "dos/program_end.h"
#include "reader/flush_keyboard.h"
#include "reader/print_dialog.h"
#include "reader/shell_state.h"

namespace {

constexpr int LinesPerPage = 21;
constexpr const char* StatusLabel = "File being viewed -- ";
constexpr const char* MidFilePrompt =
    "Press \"C\" to continue, \"E\" to Exit file or \"P\" to Print file...";
constexpr const char* EndPrompt = "Press \"E\" to Exit file or \"P\" to Print file...";
constexpr int MidFilePromptColumn = 10;
constexpr int EndPromptColumn = 18;

void ShowStatusLine() {
  DefineWindow(1, 1, 80, 1);
  SetBackground(4);
  ClearWindow();
  PlaceCursor(1, 1);
  SetForeground(15);
  PutText(StatusLabel);
  SetForeground(14);
  PutText(ShellState.CurrentFile);
}

void WritePrompt(const char* prompt, int column) {
  ClearWindow();
  PlaceCursor(column, 1);
  SetForeground(15);
  PutText(prompt);
}

void ShowPrompt(const char* prompt, int column) {
  DefineWindow(1, 25, 80, 25);
  SetBackground(1);
  WritePrompt(prompt, column);
}

// The print dialogue, then the pager's prompt again in the row it used.
void PrintFromPrompt(bool atFileEnd, const char* prompt, int column) {
  PrintDialog(atFileEnd);
  // Sets no window or background of its own, so it relies on the prompt row still being in force
  // when PrintDialog returns.
  WritePrompt(prompt, column);
}

// Fills the body with lines until the page holds 21 of them (true) or the
// file ends first (false).
bool FillPage() {
  ClearWindow();
  // Counted within the window: its row 2 is screen row 3, which leaves a blank row under the
  // status line.
  PlaceCursor(1, 2);
  while (!TextFileAtEnd(ShellState.ViewHandle)) {
    ReadTextLine(ShellState.ViewHandle, ShellState.LineText);
    ShellState.PageBuffer[ShellState.LineCount].Assign(ShellState.LineText);
    SetForeground(3);
    PutLine(ShellState.LineText);
    // The full page is reported before the end of the file is tested. A file of exactly 21 lines
    // therefore gets the mid-file prompt, and "C" then leads to an empty last page.
    if (++ShellState.LineCount >= LinesPerPage) return true;
  }
  return false;
}

// Waits at the mid-file prompt; true when the reader asks for the next page.
bool MidFileKeys() {
  for (;;) {
    ShellState.LastKey = UpperCase(GetKey());
    if (ShellState.LastKey == 'E') return false;
    if (ShellState.LastKey == 'C') return true;
    if (ShellState.LastKey == 'P') PrintFromPrompt(false, MidFilePrompt, MidFilePromptColumn);
  }
}

void EndOfFileKeys() {
  for (;;) {
    ShellState.LastKey = UpperCase(GetKey());
    if (ShellState.LastKey == 'E') return;
    if (ShellState.LastKey == 'P') PrintFromPrompt(true, EndPrompt, EndPromptColumn);
  }
}

}  // namespace

void ViewFile() {
  ShowStatusLine();
  // The first page clears down to row 25, old prompt included; later pages stop at row 24, so the
  // prompt stays up while they fill.
  DefineWindow(1, 2, 80, 25);
  SetBackground(0);
  ClearWindow();
  ShellState.LineCount = 0;
  // There is no return after MissingFile, so the code below relies on EndProgram not coming back.
  if (!OpenTextFile(ShellState.ViewHandle, ShellState.CurrentFile)) MissingFile();
  ShellState.ViewPage = 1;
  while (FillPage()) {
    ShowPrompt(MidFilePrompt, MidFilePromptColumn);
    if (!MidFileKeys()) {
      CloseTextFile(ShellState.ViewHandle);
      return;
    }
    ShellState.LineCount = 0;
    ++ShellState.ViewPage;
    DefineWindow(1, 2, 80, 24);
    SetBackground(0);
  }
  // Drops lines left from the page before. With 50 lines the pages hold 21, 21 and 8, so slots
  // from 8 on are emptied.
  for (int slot = ShellState.LineCount; slot < PageBufferSlots; ++slot) {
    ShellState.PageBuffer[slot].Clear();
  }
  FlushKeyboard();
  ShowPrompt(EndPrompt, EndPromptColumn);
  EndOfFileKeys();
  CloseTextFile(ShellState.ViewHandle);
}

void MissingFile() {
  SetForeground(19);
  PutText("Invalid or Missing File ");
  PutText(ShellState.CurrentFile);
  PutLine("...");
  SetCursorShown(true);
  char message[48];
  // The fixed words and the closing zero take 28 of the 48 bytes; a name over 20 characters loses
  // the end of the message. The precision is needed because the name has no closing zero.
  std::snprintf(message, sizeof message, "Invalid or Missing File %.*s...",
                static_cast<int>(ShellState.CurrentFile.Length),
                reinterpret_cast<const char*>(ShellState.CurrentFile.Chars));
  SetLastMessage(message);
  EndProgram(0);
}

ReadingPlace CurrentReadingPlace() {
  // A negative handle means no file is in view; the name then gets length 0, while the page number
  // is passed on as it stands.
  bool viewing = ShellState.ViewHandle.Handle >= 0;
  return {ShellState.CurrentFile.Chars, viewing ? ShellState.CurrentFile.Length : 0, ShellState.ViewPage};
}
