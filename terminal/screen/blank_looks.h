// How blanks are drawn. A blank shows only its background, so its foreground
// and blink are free to choose: the renderer picks them so that a change the
// eye cannot see sends nothing to the terminal, and blanks inside a line of
// text do not break its run of one colour.
#pragma once

#include <cstdint>

#include "dos/screen_model.h"

// A row as cells of a character byte and an attribute byte.
struct RowCells {
  std::uint8_t Bytes[ScreenColumns * 2];
};

inline bool IsBlank(std::uint8_t character) { return character == 0x00 || character == 0x20 || character == 0xFF; }

// The attribute to draw each cell of a row with ("looks"):
// - a character other than a blank: its own attribute;
// - a blank with the attribute of the next character to its right (written
//   with it, as the blanks between the words of a line): its own attribute;
// - any other blank: the look it was last drawn with when that was a blank
//   on the same background (shown, or null before the first drawing), else
//   its own attribute.
void LooksOfRow(const RowCells& row, const RowCells* shown, std::uint8_t* looks);
