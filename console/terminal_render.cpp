#include "console/terminal_render.h"

#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>
#include <cwchar>

#include <curses.h>

#include "console/code_page_437.h"
#include "console/screen_model.h"
#include "console/terminal_blank_looks.h"
#include "console/terminal_colours.h"
#include "console/terminal_glyphs.h"

namespace {

bool Utf8Locale = false;
ColourDepth Depth = ColourDepth::Monochrome;

// The colour pair made for each foreground and background, 0 while none is.
// Pairs are made as cells need them: a terminal offers only so many.
short Pairs[16][8];
short NextPair = 1;

int CursorShown = -1;  // the visibility last set, -1 before the first frame
bool NoticeShown = false;

short PairFor(int foreground, int background, const TerminalColours& colours) {
  // The 8-colour console shows bright foregrounds through bold, so they share
  // the pair of their dark half.
  int key = Depth == ColourDepth::Eight ? foreground & 7 : foreground;
  short& pair = Pairs[key][background];
  if (pair == 0 && NextPair < COLOR_PAIRS &&
      init_pair(NextPair, static_cast<short>(colours.Foreground),
                static_cast<short>(colours.Background)) == OK) {
    pair = NextPair++;
  }
  return pair;
}

void DrawCell(int column, int row, std::uint8_t character, std::uint8_t attribute) {
  int foreground = attribute & 0x0F;
  int background = attribute >> 4 & 0x07;
  TerminalColours colours = MapColours(Depth, foreground, background);
  attr_t attributes = A_NORMAL;
  if (colours.Bold) attributes |= A_BOLD;
  if (colours.Reverse) attributes |= A_REVERSE;
  if (attribute & 0x80) attributes |= A_BLINK;
  short pair = Depth == ColourDepth::Monochrome ? 0 : PairFor(foreground, background, colours);
  if (Utf8Locale) {
    wchar_t glyph[2] = {static_cast<wchar_t>(CodePage437[character]), L'\0'};
    cchar_t cell;
    setcchar(&cell, glyph, attributes, pair, nullptr);
    mvadd_wch(row - 1, column - 1, &cell);
  } else {
    GlyphStandIn standIn = CodePage437StandIns[character];
    chtype shown = standIn.LineDrawing ? NCURSES_ACS(standIn.Character)
                                       : static_cast<chtype>(static_cast<unsigned char>(standIn.Character));
    mvaddch(row - 1, column - 1, shown | attributes | static_cast<chtype>(COLOR_PAIR(pair)));
  }
}

// Each row as last drawn, with the looks its blanks were given, and as the
// model had it then; ShownValid is false until the first drawing and after
// the notice.
RowCells Shown[ScreenRows];
RowCells ShownFromModel[ScreenRows];
bool ShownValid = false;

void DrawRow(int row) {
  RowCells cells;
  std::memcpy(cells.Bytes, &Screen.Page[CellOffset(1, row)], sizeof cells.Bytes);
  // Most frames change a row or two: the others are not handed to ncurses.
  if (ShownValid && std::memcmp(cells.Bytes, ShownFromModel[row - 1].Bytes, sizeof cells.Bytes) == 0) {
    return;
  }
  ShownFromModel[row - 1] = cells;
  std::uint8_t looks[ScreenColumns];
  LooksOfRow(cells, ShownValid ? &Shown[row - 1] : nullptr, looks);
  for (int column = 1; column <= ScreenColumns; ++column) {
    std::uint8_t character = cells.Bytes[(column - 1) * 2];
    DrawCell(column, row, character, looks[column - 1]);
    Shown[row - 1].Bytes[(column - 1) * 2] = character;
    Shown[row - 1].Bytes[(column - 1) * 2 + 1] = looks[column - 1];
  }
}

void SetCursorVisible(bool visible) {
  if (CursorShown == static_cast<int>(visible)) return;
  curs_set(visible ? 1 : 0);
  CursorShown = visible;
}

void DrawModel() {
  if (NoticeShown) {
    erase();
    NoticeShown = false;
  }
  for (int row = 1; row <= ScreenRows; ++row) DrawRow(row);
  ShownValid = true;
  // A hidden cursor is left wherever the last cell was written: no moves.
  leaveok(stdscr, Screen.CursorVisible ? FALSE : TRUE);
  if (Screen.CursorVisible) move(Screen.CursorRow - 1, Screen.CursorColumn - 1);
  SetCursorVisible(Screen.CursorVisible);
}

// Instead of a picture that does not fit: one line that says why.
void DrawNotice() {
  wchar_t notice[96];
  wchar_t times = Utf8Locale ? L'\u00D7' : L'x';
  std::swprintf(notice, sizeof notice / sizeof notice[0],
                L"ZOP needs an 80%lc25 terminal, this one is %d%lc%d", times, COLS, times, LINES);
  erase();
  mvaddnwstr(0, 0, notice, COLS);
  leaveok(stdscr, TRUE);
  SetCursorVisible(false);
  NoticeShown = true;
  ShownValid = false;
}

}  // namespace

void StartRenderer() {
  Utf8Locale = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  Depth = ColourDepth::Monochrome;
  if (has_colors() && start_color() == OK) {
    // The terminal's own colours outside the picture and for the notice;
    // every cell of the picture has a pair of its own.
    use_default_colors();
    Depth = DepthOfTerminal(COLORS);
  }
  std::memset(Pairs, 0, sizeof Pairs);
  NextPair = 1;
  CursorShown = -1;
  NoticeShown = false;
  ShownValid = false;
}

void RenderScreen() {
  if (Screen.BellsPending > 0) beep();
  Screen.BellsPending = 0;
  Screen.Changed = false;
  if (LINES < ScreenRows || COLS < ScreenColumns) {
    DrawNotice();
  } else {
    DrawModel();
  }
  refresh();
}

void RedrawWholeScreen() {
  winsize size;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0 &&
      (size.ws_row != LINES || size.ws_col != COLS)) {
    resizeterm(size.ws_row, size.ws_col);
  }
  clearok(curscr, TRUE);
  RenderScreen();
}
