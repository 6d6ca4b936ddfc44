/*
 * Turns the screen model into terminal output by comparing it with a shadow of the terminal
 * (cells, cursor place, looks) and appending only the differences to a frame. AppendScreen goes
 * row by row: a differing cell gets a cursor motion, its looks and its glyph, or the rest of the
 * row is erased at once. A change sent must be recorded in the shadow in the same step, or later
 * frames build on a wrong state. AppendEnterScreen or AppendClearScreen has to come first, since
 * they give the shadow a known start.
 */
#include "terminal/terminal_frame.h"

#include <cstring>

#include <term.h>

#include "console/code_page_437.h"
#include "terminal/terminal_colours.h"
#include "terminal/terminal_glyphs.h"
#include "terminal/terminal_window_size.h"

namespace {

// ---- Bytes -----------------------------------------------------------------

void AppendBytes(FrameBuffer& frame, const char* bytes, std::size_t count) {
  // Spills only when the buffer is full and bytes are still left, so a frame that fills it exactly
  // stays for the caller to write. With room for 10 of 25 bytes in a buffer of 100, 10 are copied,
  // the full buffer is spilled and 15 start the next one.
  while (count > 0) {
    if (frame.Count == frame.Capacity) {
      frame.Spill(frame.Bytes, frame.Count);
      frame.Count = 0;
    }
    std::size_t room = frame.Capacity - frame.Count;
    std::size_t part = count < room ? count : room;
    std::memcpy(frame.Bytes + frame.Count, bytes, part);
    frame.Count += part;
    bytes += part;
    count -= part;
  }
}

// A short piece of output (a cursor motion, a glyph) whose length is
// compared before it is written.
struct Piece {
  char Bytes[64];
  std::size_t Length;
  // False once a needed capability was absent or the bytes did not fit; Shorter then prefers a
  // possible piece, whatever the length.
  bool Possible;
};

constexpr Piece Impossible = {{}, 0, false};

void AddToPiece(Piece& piece, const char* text, std::size_t length) {
  if (piece.Length + length > sizeof piece.Bytes) {
    piece.Possible = false;
    return;
  }
  std::memcpy(piece.Bytes + piece.Length, text, length);
  piece.Length += length;
}

// A capability string's bytes from here on, past any padding delays
// ($<5>, $<2*/>): those are for terminals that need time, not bytes to send.
const char* SkipPadding(const char* at) {
  while (at[0] == '$' && at[1] == '<') {
    const char* end = std::strchr(at, '>');
    // A $< without its > is no padding and is sent as it stands.
    if (end == nullptr) break;
    at = end + 1;
  }
  return at;
}

void AddCapability(Piece& piece, const char* capability) {
  if (capability == nullptr) {
    piece.Possible = false;
    return;
  }
  for (const char* at = SkipPadding(capability); *at != '\0'; at = SkipPadding(at + 1)) AddToPiece(piece, at, 1);
}

Piece Parameterised(const char* capability, int parameter) {
  if (capability == nullptr) return Impossible;
  Piece piece = {{}, 0, true};
  // tiparm's result lies in a buffer of the library that a later call overwrites, so it is copied
  // into the piece at once.
  AddCapability(piece, tiparm(capability, parameter));
  return piece;
}

Piece Parameterised(const char* capability, int first, int second) {
  if (capability == nullptr) return Impossible;
  Piece piece = {{}, 0, true};
  AddCapability(piece, tiparm(capability, first, second));
  return piece;
}

void AppendPiece(FrameBuffer& frame, const Piece& piece) { AppendBytes(frame, piece.Bytes, piece.Length); }

// ---- Glyphs ----------------------------------------------------------------

struct Glyph {
  char Bytes[4];
  std::size_t Length;
  bool LineDrawing;
};

// One to three bytes, enough for characters up to U+FFFF. U+2588 gives E2 96 88: 0xE0 with the top
// four bits (2), then 0x80 with six bits each (0x16 and 0x08).
Glyph Utf8Glyph(char32_t character) {
  auto byte = [](unsigned value) { return static_cast<char>(value); };
  if (character < 0x80) return {{byte(character)}, 1, false};
  if (character < 0x800) return {{byte(0xC0 | character >> 6), byte(0x80 | (character & 0x3F))}, 2, false};
  return {{byte(0xE0 | character >> 12), byte(0x80 | (character >> 6 & 0x3F)), byte(0x80 | (character & 0x3F))},
          3, false};
}

// What a terminal without line drawing shows for each VT100 letter, in the
// form of acsc: a letter, then its stand-in.
constexpr const char AsciiLineDrawing[] = "`+a:f'g#h#i#j+k+l+m+n+o~p-q-r-s_t+u+v+w+x|y<z>{*|!}f~o,<+>.v-^0#";

// The character a map in the form of acsc gives a letter, or 0.
char MappedLetter(const char* map, char letter) {
  if (map == nullptr) return 0;
  // Read in pairs, so a letter matches only in the first place of a pair, and a lone last
  // character is ignored. In the table above, q gives - and x gives |.
  for (; map[0] != '\0' && map[1] != '\0'; map += 2) {
    if (map[0] == letter) return map[1];
  }
  return 0;
}

Glyph GlyphOf(const TerminalDescription& terminal, std::uint8_t character) {
  if (terminal.Utf8) return Utf8Glyph(CodePage437[character]);
  GlyphStandIn standIn = CodePage437StandIns[character];
  if (!standIn.LineDrawing) return {{standIn.Character}, 1, false};
  char mapped = terminal.LineDrawingOn != nullptr ? MappedLetter(terminal.LineDrawingMap, standIn.Character) : 0;
  if (mapped != 0) return {{mapped}, 1, true};
  char plain = MappedLetter(AsciiLineDrawing, standIn.Character);
  return {{plain != 0 ? plain : '+'}, 1, false};
}

// ---- Looks -----------------------------------------------------------------

constexpr TerminalLooks TerminalsOwnLooks = {-1, -1, false, false, false, false};

ColourDepth DepthOf(const TerminalDescription& terminal) {
  // Colour takes both setters, so a colour of 0 or more in the looks means that both capabilities
  // exist.
  if (terminal.SetForeground == nullptr || terminal.SetBackground == nullptr) return ColourDepth::Monochrome;
  return DepthOfTerminal(terminal.Colours);
}

// The attributes and colours a cell's attribute byte asks of the terminal,
// as far as it has them.
TerminalLooks LooksOf(const TerminalDescription& terminal, std::uint8_t attribute) {
  ColourDepth depth = DepthOf(terminal);
  // The low four bits are the foreground, the next three the background, the top one blink: 0x9E
  // asks for foreground 14 on background 1, blinking. In the result, -1 leaves a colour to the
  // terminal.
  TerminalColours colours = MapColours(depth, attribute & 0x0F, attribute >> 4 & 0x07);
  bool coloured = depth != ColourDepth::Monochrome;
  return {coloured ? colours.Foreground : -1,
          coloured ? colours.Background : -1,
          colours.Bold && terminal.Bold != nullptr,
          (attribute & 0x80) != 0 && terminal.Blink != nullptr,
          colours.Reverse && terminal.Reverse != nullptr,
          false};
}

// LineDrawing is not compared: the glyph decides it, not the attribute byte, and RewriteMotion
// tests it separately.
bool SameLooks(const TerminalLooks& a, const TerminalLooks& b) {
  return a.Foreground == b.Foreground && a.Background == b.Background && a.Bold == b.Bold &&
         a.Blink == b.Blink && a.Reverse == b.Reverse;
}

void ResetLooks(const TerminalDescription& terminal, TerminalShadow& shown, FrameBuffer& frame) {
  AppendCapability(frame, terminal.ResetLooks);
  // This also records line drawing as off, which SetLineDrawing relies on to switch it on again
  // after a reset.
  shown.Looks = TerminalsOwnLooks;
}

// Attributes can only be switched off all together (sgr0), colours each on
// their own.
void SetLooks(const TerminalDescription& terminal, TerminalShadow& shown, FrameBuffer& frame,
              const TerminalLooks& wanted) {
  // A reference, so after a reset the tests below see the terminal's own looks and send again
  // whatever is still wanted. From bold in colour 7 to plain colour 7, sgr0 goes out and then
  // colour 7 once more, because the reset made it -1. A return to -1 is done by the reset alone,
  // so the setters get no negative colour.
  TerminalLooks& now = shown.Looks;
  if ((now.Bold && !wanted.Bold) || (now.Blink && !wanted.Blink) || (now.Reverse && !wanted.Reverse) ||
      (now.Foreground >= 0 && wanted.Foreground < 0) || (now.Background >= 0 && wanted.Background < 0)) {
    ResetLooks(terminal, shown, frame);
  }
  if (wanted.Bold && !now.Bold) AppendCapability(frame, terminal.Bold);
  if (wanted.Blink && !now.Blink) AppendCapability(frame, terminal.Blink);
  if (wanted.Reverse && !now.Reverse) AppendCapability(frame, terminal.Reverse);
  if (wanted.Foreground != now.Foreground) AppendPiece(frame, Parameterised(terminal.SetForeground, wanted.Foreground));
  if (wanted.Background != now.Background) AppendPiece(frame, Parameterised(terminal.SetBackground, wanted.Background));
  // The wanted looks have LineDrawing false, but no character set was switched here, so the
  // shadow's value (false after a reset) is carried over.
  bool lineDrawing = now.LineDrawing;
  now = wanted;
  now.LineDrawing = lineDrawing;
}

void SetLineDrawing(const TerminalDescription& terminal, TerminalShadow& shown, FrameBuffer& frame, bool on) {
  if (shown.Looks.LineDrawing == on) return;
  AppendCapability(frame, on ? terminal.LineDrawingOn : terminal.LineDrawingOff);
  shown.Looks.LineDrawing = on;
}

// ---- Cursor motion ---------------------------------------------------------

const Piece& Shorter(const Piece& a, const Piece& b) {
  // On equal length the first one wins. The result may refer to a temporary argument, so it must
  // be copied within the same expression, as the callers do.
  if (!b.Possible) return a;
  if (!a.Possible) return b;
  return b.Length < a.Length ? b : a;
}

Piece Repeated(const char* capability, int times) {
  Piece piece = {{}, 0, true};
  for (int count = 0; count < times && piece.Possible; ++count) AddCapability(piece, capability);
  return piece;
}

// Along the row only: the column's own capability, a carriage return to the
// first column, or a few steps left.
Piece ColumnMotion(const TerminalDescription& terminal, int fromColumn, int column) {
  // Staying put is a possible motion of length 0, unlike Impossible.
  if (column == fromColumn) return {{}, 0, true};
  // Terminfo counts columns from 0, the shadow from 1: column 5 is asked for as 4. Without this
  // capability the motion starts out impossible, and a carriage return or steps left can still
  // replace it.
  Piece motion = Parameterised(terminal.MoveToColumn, column - 1);
  if (column == 1 && terminal.CarriageReturn != nullptr) {
    motion = Shorter(motion, Repeated(terminal.CarriageReturn, 1));
  }
  if (column < fromColumn && terminal.Left != nullptr) {
    motion = Shorter(motion, Repeated(terminal.Left, fromColumn - column));
  }
  return motion;
}

// To the row with the row's own capability, then along it.
Piece RowThenColumnMotion(const TerminalDescription& terminal, const TerminalShadow& shown, int column, int row) {
  Piece motion = {{}, 0, true};
  if (row != shown.CursorRow) motion = Parameterised(terminal.MoveToRow, row - 1);
  Piece along = ColumnMotion(terminal, shown.CursorColumn, column);
  // Half a motion would leave the cursor in the wrong place, so both parts must be possible.
  if (!motion.Possible || !along.Possible) return Impossible;
  AddToPiece(motion, along.Bytes, along.Length);
  return motion;
}

// A few cells to the right: writing them again as they are shown, when
// they need no other attributes.
Piece RewriteMotion(const TerminalDescription& terminal, const TerminalShadow& shown, int column, int row) {
  constexpr int LongestRewrite = 3;
  // The shadow's cells can be repeated only once they are known to be what the terminal shows.
  // From column 10 to 12, cells 10 and 11 are written again: 2 bytes when both are ASCII. The
  // target cell itself is not rewritten, so the last column is never reached this way and the
  // cursor cannot wrap.
  if (!shown.CellsKnown || row != shown.CursorRow || column <= shown.CursorColumn ||
      column - shown.CursorColumn > LongestRewrite) {
    return Impossible;
  }
  Piece motion = {{}, 0, true};
  for (int at = shown.CursorColumn; at < column; ++at) {
    std::uint8_t character = shown.Cells[row - 1].Bytes[(at - 1) * 2];
    std::uint8_t look = shown.Cells[row - 1].Bytes[(at - 1) * 2 + 1];
    Glyph glyph = GlyphOf(terminal, character);
    // Other looks would have to be sent and recorded, but this only measures a motion that may
    // still lose to a shorter one.
    if (!SameLooks(LooksOf(terminal, look), shown.Looks) || glyph.LineDrawing != shown.Looks.LineDrawing) {
      return Impossible;
    }
    AddToPiece(motion, glyph.Bytes, glyph.Length);
  }
  return motion;
}

void MoveCursor(const TerminalDescription& terminal, TerminalShadow& shown, FrameBuffer& frame, int column, int row) {
  if (shown.CursorColumn == column && shown.CursorRow == row) return;
  // The absolute motion works from anywhere and is the only choice while the cursor's place is
  // unknown (0). OpenTerminal refuses a terminal without it. Row 5, column 10 is sent as 4 and 9.
  Piece motion = Parameterised(terminal.MoveTo, row - 1, column - 1);
  if (shown.CursorColumn > 0 && shown.CursorRow > 0) {
    motion = Shorter(motion, RowThenColumnMotion(terminal, shown, column, row));
    motion = Shorter(motion, RewriteMotion(terminal, shown, column, row));
  }
  AppendPiece(frame, motion);
  shown.CursorColumn = column;
  shown.CursorRow = row;
}

// After the last column the terminal's cursor waits to wrap, or has
// wrapped: its place is not relied on.
void CursorWritten(TerminalShadow& shown) {
  // Zero equals no real place, so the next MoveCursor does not return early and uses the absolute
  // motion.
  if (shown.CursorColumn >= ScreenColumns) {
    shown.CursorColumn = 0;
    shown.CursorRow = 0;
  } else {
    ++shown.CursorColumn;
  }
}

void SetCursorVisible(const TerminalDescription& terminal, TerminalShadow& shown, FrameBuffer& frame, bool visible) {
  // CursorVisible is -1 while unknown, which equals neither 0 nor 1, so the capability is then
  // sent.
  if (shown.CursorVisible == static_cast<int>(visible)) return;
  AppendCapability(frame, visible ? terminal.CursorShown : terminal.CursorHidden);
  shown.CursorVisible = visible;
}

// ---- Cells -----------------------------------------------------------------

std::uint8_t& ShownCharacter(TerminalShadow& shown, int column, int row) {
  // A cell is two bytes, character then look, and columns and rows count from 1: column 3 has its
  // character at byte 4 and its look at byte 5.
  return shown.Cells[row - 1].Bytes[(column - 1) * 2];
}
std::uint8_t& ShownLook(TerminalShadow& shown, int column, int row) {
  return shown.Cells[row - 1].Bytes[(column - 1) * 2 + 1];
}

bool CellDiffers(const TerminalShadow& shown, const RowCells& cells, const std::uint8_t* looks, int column, int row) {
  if (!shown.CellsKnown) return true;
  const std::uint8_t* cell = &shown.Cells[row - 1].Bytes[(column - 1) * 2];
  // The look compared is the one LooksOfRow gave, not the model's attribute byte, because that is
  // what the shadow records when a cell is written.
  return cell[0] != cells.Bytes[(column - 1) * 2] || cell[1] != looks[column - 1];
}

void WriteCell(const TerminalDescription& terminal, TerminalShadow& shown, FrameBuffer& frame, std::uint8_t character,
               std::uint8_t look, int column, int row) {
  // Without a delayed wrap, the bottom-right cell would scroll the screen.
  if (terminal.AutoMargin && !terminal.LateWrap && column == shown.Columns && row == shown.Rows) return;
  Glyph glyph = GlyphOf(terminal, character);
  MoveCursor(terminal, shown, frame, column, row);
  SetLooks(terminal, shown, frame, LooksOf(terminal, look));
  // This has to follow SetLooks: a reset there ends line drawing, and the glyph's letter would
  // then appear as plain text.
  SetLineDrawing(terminal, shown, frame, glyph.LineDrawing);
  AppendBytes(frame, glyph.Bytes, glyph.Length);
  ShownCharacter(shown, column, row) = character;
  ShownLook(shown, column, row) = look;
  CursorWritten(shown);
}

// From this column to the end of the row only blanks on one background,
// with more of them changed than erasing the rest of the line costs: el
// with the background erase, when the picture's row is the terminal's
// whole line.
bool ErasesBetter(const TerminalDescription& terminal, const TerminalShadow& shown, const RowCells& cells,
                  const std::uint8_t* looks, int column, int row) {
  // The capability erases to the end of the terminal's own line, so on a wider terminal it would
  // also colour the columns beside the picture.
  if (terminal.ClearToEndOfLine == nullptr || !terminal.BackgroundErase || shown.Columns != ScreenColumns) return false;
  TerminalLooks blankLooks = LooksOf(terminal, looks[column - 1]);
  // A background of -1 is the terminal's own, and under reverse the colour seen is not the
  // background that was set, so neither is left to the erase.
  if (blankLooks.Background < 0 || blankLooks.Reverse) return false;
  std::size_t changed = 0;
  for (int at = column; at <= ScreenColumns; ++at) {
    std::uint8_t character = cells.Bytes[(at - 1) * 2];
    // Blank means 0x00 or a space. Only the background bits 0x70 must agree; foreground and blink
    // may differ from cell to cell.
    if ((character != 0x00 && character != 0x20) || (looks[at - 1] & 0x70) != (looks[column - 1] & 0x70)) {
      return false;
    }
    if (CellDiffers(shown, cells, looks, at, row)) ++changed;
  }
  // Each changed blank is reckoned as one byte. With the capability \E[K, 3 bytes long, four
  // changed cells are erased and three are written.
  return changed > std::strlen(terminal.ClearToEndOfLine);
}

void EraseRestOfRow(const TerminalDescription& terminal, TerminalShadow& shown, FrameBuffer& frame,
                    const RowCells& cells, const std::uint8_t* looks, int column, int row) {
  MoveCursor(terminal, shown, frame, column, row);
  // Only the background shows on the erased cells.
  TerminalLooks blankLooks = LooksOf(terminal, looks[column - 1]);
  if (shown.Looks.Background != blankLooks.Background || shown.Looks.Reverse) {
    SetLooks(terminal, shown, frame, blankLooks);
  }
  AppendCapability(frame, terminal.ClearToEndOfLine);
  // Erasing does not move the cursor, so its place in the shadow stays. The cells take the
  // picture's own bytes, 0x00 or 0x20, so that the next frame finds no difference.
  for (int at = column; at <= ScreenColumns; ++at) {
    ShownCharacter(shown, at, row) = cells.Bytes[(at - 1) * 2];
    ShownLook(shown, at, row) = looks[at - 1];
  }
}

void AppendRow(const TerminalDescription& terminal, TerminalShadow& shown, FrameBuffer& frame, int row) {
  RowCells cells;
  std::memcpy(cells.Bytes, &Screen.Page[CellOffset(1, row)], sizeof cells.Bytes);
  std::uint8_t looks[ScreenColumns];
  // While the cells are unknown, LooksOfRow gets null instead of a shown row.
  LooksOfRow(cells, shown.CellsKnown ? &shown.Cells[row - 1] : nullptr, looks);
  for (int column = 1; column <= ScreenColumns; ++column) {
    if (!CellDiffers(shown, cells, looks, column, row)) continue;
    // Asked at each differing cell, so that text at the left is written first and the erase begins
    // at the first changed cell of the blank rest. It covers the row to its end, so nothing is
    // left to do after it.
    if (ErasesBetter(terminal, shown, cells, looks, column, row)) {
      EraseRestOfRow(terminal, shown, frame, cells, looks, column, row);
      return;
    }
    WriteCell(terminal, shown, frame, cells.Bytes[(column - 1) * 2], looks[column - 1], column, row);
  }
}

}  // namespace

void AppendCapability(FrameBuffer& frame, const char* capability) {
  if (capability == nullptr) return;
  // Padding can stand between two bytes as well as at the end, so it is looked for before each
  // one: \E[K$<5> sends three bytes, the escape, [ and K.
  for (const char* at = SkipPadding(capability); *at != '\0'; at = SkipPadding(at + 1)) AppendBytes(frame, at, 1);
}

void AppendEnterScreen(const TerminalDescription& terminal, TerminalShadow& shown, FrameBuffer& frame) {
  // The alternate screen comes before the clear, or the clear would wipe the shell's page. The -1
  // below makes sure that the cursor is hidden, whatever the shadow held from before.
  AppendCapability(frame, terminal.EnterScreen);
  AppendCapability(frame, terminal.EnableLineDrawing);
  shown.CursorVisible = -1;
  SetCursorVisible(terminal, shown, frame, false);
  AppendClearScreen(terminal, shown, frame);
}

void AppendClearScreen(const TerminalDescription& terminal, TerminalShadow& shown, FrameBuffer& frame) {
  // With the terminal's own background, for the rows and columns outside
  // the picture.
  ResetLooks(terminal, shown, frame);
  // Clearing also brings the cursor home, hence 1, 1 below. With CellsKnown false, the next
  // AppendScreen takes every cell as different.
  AppendCapability(frame, terminal.Clear);
  shown.CellsKnown = false;
  shown.CursorColumn = 1;
  shown.CursorRow = 1;
}

void AppendScreen(const TerminalDescription& terminal, TerminalShadow& shown, FrameBuffer& frame) {
  // Hidden before drawing, shown after it: the cursor never travels in sight.
  if (!Screen.CursorVisible) SetCursorVisible(terminal, shown, frame, false);
  for (int row = 1; row <= ScreenRows; ++row) AppendRow(terminal, shown, frame, row);
  // Set only after the last row: until then the shadow's later rows are stale and must count as
  // different.
  shown.CellsKnown = true;
  if (Screen.CursorVisible) {
    // Placed first, so that a hidden cursor comes into sight where it belongs. A cursor that stays
    // hidden is left wherever drawing ended.
    MoveCursor(terminal, shown, frame, Screen.CursorColumn, Screen.CursorRow);
    SetCursorVisible(terminal, shown, frame, true);
  }
}

void AppendSizeNotice(const TerminalDescription& terminal, TerminalShadow& shown, FrameBuffer& frame) {
  SetCursorVisible(terminal, shown, frame, false);
  AppendClearScreen(terminal, shown, frame);
  char notice[96];
  // The notice is filled while the arguments are worked out, before AppendBytes reads it;
  // SizeNoticeText's result is the number of bytes to send.
  AppendBytes(frame, notice, SizeNoticeText(notice, sizeof notice, shown.Columns, shown.Rows, terminal.Utf8));
  shown.CursorColumn = 0;
  shown.CursorRow = 0;
}

void AppendCursorPlace(const TerminalDescription& terminal, TerminalShadow& shown, FrameBuffer& frame) {
  // Adds nothing when the shadow already has the cursor there.
  MoveCursor(terminal, shown, frame, Screen.CursorColumn, Screen.CursorRow);
}

void AppendLeaveScreen(const TerminalDescription& terminal, FrameBuffer& frame) {
  // PrepareLeaving makes these bytes once, ahead of time, and they must work from whatever state
  // the terminal is in at the end, so no shadow is consulted.
  AppendCapability(frame, terminal.ResetLooks);
  AppendCapability(frame, terminal.OriginalColours);
  AppendCapability(frame, terminal.CursorShown);
  AppendCapability(frame, terminal.LeaveScreen);
}
