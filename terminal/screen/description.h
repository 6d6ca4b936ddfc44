// What the frame writer needs to know of the terminal: the capability
// strings it sends (absent ones null) and the few facts that change how a
// frame is written. Loaded from terminfo once; the tests make their own.
#pragma once

struct TerminalDescription {
  const char* MoveTo;            // cup: row and column, from 0
  const char* MoveToRow;         // vpa: the row, the column kept
  const char* MoveToColumn;      // hpa: the column, the row kept
  const char* Left;              // cub1: one column left
  const char* Right;             // cuf: a number of columns right
  const char* Down;              // cud1: one row down, the column kept
  const char* CarriageReturn;    // cr: to the first column
  const char* ResetLooks;        // sgr0: colours, attributes and line drawing off
  const char* SetForeground;     // setaf
  const char* SetBackground;     // setab
  const char* Bold;
  const char* Blink;
  const char* Reverse;
  const char* LineDrawingOn;     // smacs
  const char* LineDrawingOff;    // rmacs
  const char* LineDrawingMap;    // acsc: pairs of a VT100 letter and what the terminal takes
  const char* EnableLineDrawing; // enacs
  const char* Clear;             // clear: blank screen, cursor top-left
  const char* ClearToEndOfLine;  // el
  const char* CursorHidden;      // civis
  const char* CursorShown;       // cnorm
  const char* Bell;
  const char* EnterScreen;       // smcup: the alternate screen
  const char* LeaveScreen;       // rmcup
  const char* OriginalColours;   // op
  const char* MarginsOff;        // rmam: automatic margins off
  const char* MarginsOn;         // smam
  const char* InsertOn;          // smir: insert mode
  const char* InsertOff;         // rmir
  const char* InsertBlank;       // ich1: a blank inserted at the cursor
  const char* InsertBlanks;      // ich: a number of them
  int Colours;
  bool BackgroundErase;  // bce: erasing fills with the current background
  bool AutoMargin;       // am: writing the last column wraps
  bool LateWrap;         // xenl: the wrap waits for the next character
  bool Utf8;             // the locale's glyphs are Unicode in UTF-8
};

// The current terminal's description, after setupterm.
TerminalDescription DescribeTerminal(bool utf8);
