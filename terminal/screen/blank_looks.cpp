#include "terminal/screen/blank_looks.h"

namespace {

constexpr std::uint8_t BackgroundBits = 0x70;

std::uint8_t CharacterAt(const RowCells& row, int column) { return row.Bytes[column * 2]; }
std::uint8_t AttributeAt(const RowCells& row, int column) { return row.Bytes[column * 2 + 1]; }

// A blank that belongs to no text keeps the look it was drawn with while
// only its invisible foreground or blink changes.
std::uint8_t LookOfLoneBlank(const RowCells& row, const RowCells* shown, int column) {
  std::uint8_t attribute = AttributeAt(row, column);
  if (shown == nullptr || !IsBlank(CharacterAt(*shown, column))) return attribute;
  std::uint8_t before = AttributeAt(*shown, column);
  return (before & BackgroundBits) == (attribute & BackgroundBits) ? before : attribute;
}

}  // namespace

void LooksOfRow(const RowCells& row, const RowCells* shown, std::uint8_t* looks) {
  int nextText = -1;  // the attribute of the next character to the right, -1: none
  for (int column = ScreenColumns - 1; column >= 0; --column) {
    std::uint8_t attribute = AttributeAt(row, column);
    if (!IsBlank(CharacterAt(row, column))) {
      looks[column] = attribute;
      nextText = attribute;
    } else if (attribute == nextText) {
      looks[column] = attribute;
    } else {
      looks[column] = LookOfLoneBlank(row, shown, column);
    }
  }
}
