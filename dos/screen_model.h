// The 80x25 colour text screen as a pure model: the colour text page (a
// character byte and an attribute byte per cell), the active window, the
// current attribute and the cursor. No terminal code lives here; a backend
// renders this model.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int ScreenColumns = 80;
constexpr int ScreenRows = 25;
constexpr std::size_t ScreenImageBytes = ScreenColumns * ScreenRows * 2;  // 4000

struct ScreenModel {
  std::uint8_t Page[ScreenImageBytes];  // row 1 first, column 1 first, char then attribute
  int WindowLeft, WindowTop, WindowRight, WindowBottom;  // screen coordinates, inclusive
  int CursorColumn, CursorRow;                           // screen coordinates
  std::uint8_t Attribute;
  bool CursorVisible;
  unsigned BellsPending;  // 07h written since the backend last rendered
  bool Changed;           // anything changed since the backend last rendered
};

extern ScreenModel Screen;

// Start-up state: the screen cleared to blanks in light grey on black, the
// window the whole screen, the cursor at the top-left and visible, and the
// attribute that of the cell under the cursor with bit 7 cleared.
void ResetScreen();

inline std::size_t CellOffset(int column, int row) {
  return static_cast<std::size_t>((row - 1) * ScreenColumns + (column - 1)) * 2;
}

// The console operations; coordinates are 1-based, relative to the window
// where the operation says so.
void DefineWindow(int left, int top, int right, int bottom);
void ClearWindow();
void PlaceCursor(int column, int row);
// The cursor's shape, as the BIOS sets it: hidden, or shown as usual.
void SetCursorShown(bool shown);
void SetForeground(int colour);
void SetBackground(int colour);
void ShowScreenImage(const std::uint8_t* image);
std::uint8_t UpperCase(std::uint8_t character);

// Writes bytes at the cursor under the DOS rules (07h bell, 08h back, 0Dh
// carriage return, 0Ah line feed, wrap at the window's right edge, scroll at
// its bottom). No break or error check: that belongs to PutText.
void WriteBytes(const std::uint8_t* bytes, std::size_t count);
