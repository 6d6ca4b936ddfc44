/*
 * Applies the console operations to one global Screen. WriteBytes feeds its bytes one by one to
 * WriteByte, which moves the cursor or fills a cell, and a line feed in the window's bottom row
 * scrolls the window. ResetScreen must run first: CellOffset needs 1-based coordinates within the
 * page, and the zeros Screen starts with are not. What alters the picture or the cursor sets
 * Changed; a new colour shows only in cells filled later.
 */
#include "dos/screen_model.h"

#include <cstring>

ScreenModel Screen;

namespace {

constexpr std::uint8_t Blank = 0x20;
constexpr std::uint8_t StartAttribute = 0x07;

void FillRow(int row, int left, int right, std::uint8_t attribute) {
  for (int column = left; column <= right; ++column) {
    std::size_t at = CellOffset(column, row);
    Screen.Page[at] = Blank;
    Screen.Page[at + 1] = attribute;
  }
}

// Moves only the window's columns, two bytes a cell, so text beside the window stays. Rows go from
// the top down, each copied up before it is overwritten; a window of one row is just blanked.
void ScrollWindowUp() {
  std::size_t width = static_cast<std::size_t>(Screen.WindowRight - Screen.WindowLeft + 1) * 2;
  for (int row = Screen.WindowTop; row < Screen.WindowBottom; ++row) {
    std::memmove(&Screen.Page[CellOffset(Screen.WindowLeft, row)],
                 &Screen.Page[CellOffset(Screen.WindowLeft, row + 1)], width);
  }
  FillRow(Screen.WindowBottom, Screen.WindowLeft, Screen.WindowRight, Screen.Attribute);
}

void LineFeed() {
  if (Screen.CursorRow < Screen.WindowBottom) {
    ++Screen.CursorRow;
  } else {
    ScrollWindowUp();
  }
}

void WriteByte(std::uint8_t byte) {
  switch (byte) {
    case 0x07:
      ++Screen.BellsPending;
      return;
    case 0x08:
      if (Screen.CursorColumn > Screen.WindowLeft) --Screen.CursorColumn;
      return;
    case 0x0D:
      Screen.CursorColumn = Screen.WindowLeft;
      return;
    case 0x0A:
      LineFeed();
      return;
    default: {
      std::size_t at = CellOffset(Screen.CursorColumn, Screen.CursorRow);
      Screen.Page[at] = byte;
      Screen.Page[at + 1] = Screen.Attribute;
      // The wrap follows the character in the last column at once, so writing the window's
      // bottom-right cell already scrolls it.
      if (++Screen.CursorColumn > Screen.WindowRight) {
        Screen.CursorColumn = Screen.WindowLeft;
        LineFeed();
      }
    }
  }
}

}  // namespace

void ResetScreen() {
  for (int row = 1; row <= ScreenRows; ++row) FillRow(row, 1, ScreenColumns, StartAttribute);
  Screen.WindowLeft = 1;
  Screen.WindowTop = 1;
  Screen.WindowRight = ScreenColumns;
  Screen.WindowBottom = ScreenRows;
  Screen.CursorColumn = 1;
  Screen.CursorRow = 1;
  // Read back from the page, so the fill above must come first; it gives 07h.
  Screen.Attribute = Screen.Page[CellOffset(1, 1) + 1] & 0x7F;
  Screen.CursorVisible = true;
  Screen.BellsPending = 0;
  Screen.Changed = true;
}

void DefineWindow(int left, int top, int right, int bottom) {
  // A window that does not fit is ignored whole: the old window and cursor stay, and cell offsets
  // remain inside the page.
  if (left < 1 || left > right || right > ScreenColumns) return;
  if (top < 1 || top > bottom || bottom > ScreenRows) return;
  Screen.WindowLeft = left;
  Screen.WindowTop = top;
  Screen.WindowRight = right;
  Screen.WindowBottom = bottom;
  Screen.CursorColumn = left;
  Screen.CursorRow = top;
  Screen.Changed = true;
}

void ClearWindow() {
  for (int row = Screen.WindowTop; row <= Screen.WindowBottom; ++row) {
    FillRow(row, Screen.WindowLeft, Screen.WindowRight, Screen.Attribute);
  }
  Screen.CursorColumn = Screen.WindowLeft;
  Screen.CursorRow = Screen.WindowTop;
  Screen.Changed = true;
}

void PlaceCursor(int column, int row) {
  // Checked against the window's size before adding, so that no value can overflow.
  if (column < 1 || column > Screen.WindowRight - Screen.WindowLeft + 1) return;
  if (row < 1 || row > Screen.WindowBottom - Screen.WindowTop + 1) return;
  Screen.CursorColumn = Screen.WindowLeft + column - 1;
  Screen.CursorRow = Screen.WindowTop + row - 1;
  Screen.Changed = true;
}

void SetCursorShown(bool shown) {
  Screen.CursorVisible = shown;
  Screen.Changed = true;
}

void SetForeground(int colour) {
  auto value = static_cast<std::uint8_t>(colour);
  // A colour with any of bits 4 to 7 set keeps its low four bits and gains bit 7: 20 (14h) becomes
  // 84h, and over background 1 the attribute is 94h. A colour from 0 to 15 clears bit 7.
  if (value & 0xF0) value = static_cast<std::uint8_t>((value & 0x0F) | 0x80);
  Screen.Attribute = static_cast<std::uint8_t>((Screen.Attribute & 0x70) | value);
}

void SetBackground(int colour) {
  // The colour is cut to three bits, so 9 gives background 1; the foreground and bit 7 stay.
  Screen.Attribute =
      static_cast<std::uint8_t>((Screen.Attribute & 0x8F) | ((colour & 7) << 4));
}

void ShowScreenImage(const std::uint8_t* image) {
  std::memcpy(Screen.Page, image, ScreenImageBytes);
  Screen.Changed = true;
}

std::uint8_t UpperCase(std::uint8_t character) {
  if (character >= 'a' && character <= 'z') return static_cast<std::uint8_t>(character - 32);
  return character;
}

void WriteBytes(const std::uint8_t* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) WriteByte(bytes[i]);
  Screen.Changed = true;
}
