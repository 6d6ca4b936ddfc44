#include "reader/title_screen.h"

#include "dos/console.h"
#include "reader/shell_state.h"

namespace {

constexpr int Blue = 1;
constexpr int Cyan = 3;
constexpr int LightGreen = 10;
constexpr int LightCyan = 11;
constexpr int Yellow = 14;

constexpr int WordPauseMs = 1000;
constexpr int CreditsPauseMs = 2000;
constexpr int PromptPassMs = 50;

// The last prompt colour before the cycle starts again at 2 (white).
constexpr int LastPromptColour = 15;

// The credits. The editor's name is in code page 437 (82h is e acute).
constexpr char EditorLabel[] = "Your Editor: ";
constexpr char EditorName[] = "Ren\x82 Quillfeather";
constexpr char AuthorLabel[] = "        ZOP User interface written by: ";
constexpr char AuthorName[] = "Corwin Ashdale";
constexpr char AuthorFirm[] = " of Tinker Softworks.";
constexpr char ContactSentence[] =
    "Call Tinker Softworks: Midnight Tinker BBS, (414) 555-0167, FidoNet 1:555/801.";
constexpr char Prompt[] = "Press ANY KEY to continue...";

// A row written full to column 80 and then ended wraps, and the line end adds
// an empty row: the credits rows stay shorter than the screen.
static_assert(sizeof AuthorLabel - 1 + sizeof AuthorName - 1 + sizeof AuthorFirm - 1 <
              ScreenColumns);
static_assert(sizeof ContactSentence - 1 < ScreenColumns);

void WriteInColour(int colour, const char* text) {
  SetForeground(colour);
  PutText(text);
}

// Row 8: "Zantrel   Oskin   Pelvane...", a word a second; rows 11, 15 and 16:
// the credits, all at once, then two seconds to read them.
void ShowTitleAndCredits() {
  ClearWindow();
  SetForeground(Yellow);
  ShellState.ColorIndex = 1;
  PlaceCursor(25, 8);
  PutText("Z");
  WriteInColour(Cyan, "antrel");
  PauseMs(WordPauseMs);
  WriteInColour(Yellow, "   O");
  WriteInColour(Cyan, "skin");
  PauseMs(WordPauseMs);
  WriteInColour(Yellow, "   P");
  SetForeground(Cyan);
  PutLine("elvane...");
  PutLine("");
  PauseMs(WordPauseMs);

  PlaceCursor(26, 11);
  PutText(EditorLabel);
  SetForeground(LightCyan);
  PutLine(EditorName);
  for (int blankRow = 0; blankRow < 3; ++blankRow) PutLine("");
  WriteInColour(Cyan, AuthorLabel);
  WriteInColour(LightGreen, AuthorName);
  SetForeground(Cyan);
  PutLine(AuthorFirm);
  PutLine(ContactSentence);
  PauseMs(CreditsPauseMs);
}

// The prompt on the blue bottom row, in colours 2 to 15 and round again, one
// colour a pass, until a key waits.
void CyclePromptUntilKey() {
  do {
    DefineWindow(1, 25, 80, 25);
    SetBackground(Blue);
    ClearWindow();
    ++ShellState.ColorIndex;
    SetForeground(ShellState.ColorIndex);
    PlaceCursor(26, 1);
    PutText(Prompt);
    PauseMs(PromptPassMs);
    if (ShellState.ColorIndex >= LastPromptColour) ShellState.ColorIndex = 1;
  } while (!KeyAvailable());
}

}  // namespace

void TitleScreen() {
  ShowTitleAndCredits();
  CyclePromptUntilKey();
}
