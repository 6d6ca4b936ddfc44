// A small terminal for the frame writer's tests: it follows the bytes it is
// sent as the terminal that a terminfo description tells of would, and knows
// only that terminal's own control strings. A byte sequence that is neither
// one of them nor a glyph the output may carry is refused. It keeps each
// cell's glyph and looks, the cursor, and how often the screen scrolled.
#pragma once

#include <cstddef>
#include <map>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/screen/description.h"
#include "terminal/screen/forms.h"

struct EmulatedCell {
  char32_t Glyph;    // a line-drawing cell holds the byte of the terminal's set
  bool LineDrawing;
  TerminalLooks Looks;  // colour -1: the terminal's own
};

enum class Control {
  MoveTo, MoveToRow, MoveToColumn, Left, Right, Down, CarriageReturn,
  ResetLooks, Foreground, Background, Bold, Blink, Reverse, OriginalColours,
  LineDrawingOn, LineDrawingOff, Clear, ClearToEndOfLine, CursorHidden, CursorShown,
  MarginsOff, MarginsOn, InsertOn, InsertOff, InsertBlanks, NoEffect,
};

struct ControlAction {
  Control Kind;
  int First, Second;
};

struct TerminfoScreen {
  TerminalDescription Terminal;
  int Columns, Rows;
  std::map<std::string, ControlAction, std::less<>> Controls;  // every instance of every string, padding left out
  std::size_t LongestControl;
  bool StartsControl[256];

  std::vector<EmulatedCell> Cells;  // row by row
  int Column, Row;                  // 0-based
  bool WrapPending;                 // the last column written, with the delayed wrap
  TerminalLooks Looks;
  bool AutoMargin, Inserting, CursorVisible;
  int Scrolls;
  std::string Refused;  // what was refused first, empty while all was the terminal's own
};

// Learns the terminal's control strings for a screen of this size, then
// resets it.
void StartTerminfoScreen(TerminfoScreen& screen, const TerminalDescription& terminal, int width, int height);
// Blank, the cursor at the top-left, the terminal's own looks; at most as
// large as it was started.
void ResetTerminfoScreen(TerminfoScreen& screen, int width, int height);
// False once anything was refused.
bool FeedTerminfoScreen(TerminfoScreen& screen, const std::string& bytes);

const EmulatedCell& EmulatedCellAt(const TerminfoScreen& screen, int column, int row);  // 1-based

// The first way the terminal differs from the screen model's picture at its
// top-left (glyphs, the colours that show, the cursor), empty when it shows
// the picture. skipCorner: the bottom-right cell is not compared.
std::string DifferenceFromModel(const TerminfoScreen& screen, const TerminalForms& forms, bool skipCorner);
