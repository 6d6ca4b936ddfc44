// A small xterm screen emulator for the benchmark driver: it follows the
// bytes a program writes to its terminal and keeps the 80x25 grid they leave,
// so that the driver can tell when a frame has fully arrived. Curses programs
// send only the cells that change, so the grid, not the byte stream, is what
// the driver compares.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

constexpr int VtColumns = 80;
constexpr int VtRows = 25;

// A cell's look, packed: foreground and background (0-255, 256 the default)
// and the SGR flags. Text comparisons ignore it; the title's colour cycle is
// seen through it.
using VtStyle = std::uint32_t;
constexpr VtStyle VtDefaultColour = 256;
constexpr VtStyle VtDefaultStyle = VtDefaultColour | VtDefaultColour << 9;

struct VtCell {
  char32_t Glyph = U' ';
  VtStyle Style = VtDefaultStyle;
};

enum class VtParse : std::uint8_t { Ground, Escape, EscapeCharset, Csi, String, StringEscape };

struct VtScreen {
  VtCell Main[VtRows][VtColumns];
  VtCell Alternate[VtRows][VtColumns];
  bool OnAlternate = false;
  int Row = 0, Column = 0;  // 0-based
  bool PendingWrap = false;  // the last column was written; the next glyph wraps first
  bool AutoWrap = true;
  int ScrollTop = 0, ScrollBottom = VtRows - 1;
  VtStyle Style = VtDefaultStyle;
  int SavedRow = 0, SavedColumn = 0;
  VtStyle SavedStyle = VtDefaultStyle;
  bool LineDrawing = false;  // G0 is the DEC special graphics set
  char32_t LastGlyph = U' ';

  VtParse State = VtParse::Ground;
  int Parameters[16] = {};
  int ParameterCount = 0;
  char Private = 0;
  char Intermediate = 0;

  char32_t Decoded = 0;  // UTF-8 sequence being decoded
  int ContinuationBytes = 0;

  std::string Replies;  // answers to status queries, for the driver to write back
};

void ResetVt(VtScreen& screen);
void FeedVt(VtScreen& screen, const char* bytes, std::size_t count);

const VtCell& VtCellAt(const VtScreen& screen, int column, int row);  // 1-based
// The row as UTF-8, trailing blanks removed.
std::string VtRowText(const VtScreen& screen, int row);
// True when the row holds exactly this text from column 1, blanks after it.
bool VtRowIs(const VtScreen& screen, int row, std::u32string_view text);
// True when the row holds this text starting in the given column.
bool VtTextAt(const VtScreen& screen, int column, int row, std::u32string_view text);
