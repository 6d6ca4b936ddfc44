/*
 * Keeps a terminal's screen in memory and updates it from the bytes a program writes, so that a
 * caller can ask what stands in a cell or row. FeedVt runs each byte through the parser state held
 * in VtScreen: text becomes glyphs, and finished sequences go to ExecuteEscape or ExecuteCsi,
 * which move the cursor, edit cells or add to Replies. As all state is in VtScreen, input may be
 * cut at any byte between calls. Cursor and margins count from 0 inside, whereas the query
 * functions at the end take rows and columns from 1.
 */
#include "bench/vt_screen.h"

#include <algorithm>

namespace {

// ---- styles ---------------------------------------------------------------

constexpr VtStyle ColourMask = 0x1FF;
// A style packs the foreground into bits 0 to 8, the background into bits 9 to 17 and the
// attributes above them. Colour 1 on colour 2 is 1 | 2 << 9, or 1025.
constexpr int BackgroundShift = 9;
constexpr VtStyle Bold = 1u << 18, Underline = 1u << 19, Blink = 1u << 20, Reverse = 1u << 21;

// The colour is put in unmasked, so it must fit in nine bits; a larger one would spill into the
// background.
VtStyle WithForeground(VtStyle style, VtStyle colour) { return (style & ~ColourMask) | colour; }
VtStyle WithBackground(VtStyle style, VtStyle colour) {
  return (style & ~(ColourMask << BackgroundShift)) | colour << BackgroundShift;
}

// ---- the grid -------------------------------------------------------------

using Grid = VtCell[VtRows][VtColumns];

// Drawing and erasing go through this choice, so they touch the screen in view and leave the other
// one as it was.
Grid& Active(VtScreen& screen) { return screen.OnAlternate ? screen.Alternate : screen.Main; }

// A blank as erasing leaves it: the current background (xterm erases in it).
VtCell Blank(const VtScreen& screen) {
  // Only the background bits survive. Bold, underline, blink and reverse are dropped, so an erased
  // cell does not carry the attributes of the text around it.
  return {U' ', WithForeground(screen.Style & (ColourMask << BackgroundShift), VtDefaultColour)};
}

// Columns are clamped, so callers may pass cursor plus count as it is. The row is not, and must be
// a valid one.
void EraseCells(VtScreen& screen, int row, int from, int to) {  // columns [from, to)
  from = std::clamp(from, 0, VtColumns);
  to = std::clamp(to, 0, VtColumns);
  for (int column = from; column < to; ++column) Active(screen)[row][column] = Blank(screen);
}

void EraseRows(VtScreen& screen, int from, int to) {  // rows [from, to)
  for (int row = std::max(from, 0); row < std::min(to, VtRows); ++row) {
    EraseCells(screen, row, 0, VtColumns);
  }
}

// Moves rows [top, bottom] up by count (negative: down), blanks coming in.
void ScrollRegion(VtScreen& screen, int top, int bottom, int count) {
  Grid& grid = Active(screen);
  int height = bottom - top + 1;
  // A count beyond the height would reach outside the region. At exactly the height neither copy
  // loop runs and the whole region is blanked.
  count = std::clamp(count, -height, height);
  if (count > 0) {
    // Copied from the top down, because each source row lies below its target and must be read
    // before it is overwritten. With rows 0 to 4 and a count of 2, rows 2 to 4 land on 0 to 2, and
    // rows 3 and 4 are blanked.
    for (int row = top; row <= bottom - count; ++row) std::copy_n(grid[row + count], VtColumns, grid[row]);
    EraseRows(screen, bottom - count + 1, bottom + 1);
  } else if (count < 0) {
    // Here the count is negative, so the source lies above its target and the copying has to run
    // from the bottom up.
    for (int row = bottom; row >= top - count; --row) std::copy_n(grid[row + count], VtColumns, grid[row]);
    EraseRows(screen, top, top - count);
  }
}

// Takes the column first and counts from 0. Clamping here lets the callers add and subtract
// freely, and any move cancels a wrap that was waiting.
void MoveTo(VtScreen& screen, int column, int row) {
  screen.Column = std::clamp(column, 0, VtColumns - 1);
  screen.Row = std::clamp(row, 0, VtRows - 1);
  screen.PendingWrap = false;
}

// Down one row in the same column. Only the bottom margin scrolls; a cursor below the region stops
// at the last row without scrolling anything.
void Index(VtScreen& screen) {
  screen.PendingWrap = false;
  if (screen.Row == screen.ScrollBottom) {
    ScrollRegion(screen, screen.ScrollTop, screen.ScrollBottom, 1);
  } else if (screen.Row < VtRows - 1) {
    ++screen.Row;
  }
}

// The mirror of Index: the top margin scrolls the region down, and a cursor above the region stops
// at row 0.
void ReverseIndex(VtScreen& screen) {
  screen.PendingWrap = false;
  if (screen.Row == screen.ScrollTop) {
    ScrollRegion(screen, screen.ScrollTop, screen.ScrollBottom, -1);
  } else if (screen.Row > 0) {
    --screen.Row;
  }
}

// The DEC special graphics set for 5Fh-7Eh, as curses' line drawing uses it.
constexpr char32_t LineDrawingGlyphs[32] = {
    U' ', U'◆', U'▒', U'␉', U'␌', U'␍', U'␊', U'°', U'±', U'␤', U'␋', U'┘', U'┐', U'┌', U'└', U'┼',
    U'⎺', U'⎻', U'─', U'⎼', U'⎽', U'├', U'┤', U'┴', U'┬', U'│', U'≤', U'≥', U'π', U'≠', U'£', U'·',
};

void PutGlyph(VtScreen& screen, char32_t glyph) {
  // While line drawing is on, q (71h) becomes entry 12h of the table, a horizontal line. No entry
  // lies in 5Fh to 7Eh itself, so repeating a stored LastGlyph does not translate it twice.
  if (screen.LineDrawing && glyph >= 0x5F && glyph <= 0x7E) glyph = LineDrawingGlyphs[glyph - 0x5F];
  // The wrap is put off until the next glyph arrives. A line that exactly fills the row and is
  // followed by CR LF therefore moves down one row, not two. With AutoWrap off, further glyphs
  // overwrite the last column.
  if (screen.PendingWrap && screen.AutoWrap) {
    screen.Column = 0;
    Index(screen);
  }
  Active(screen)[screen.Row][screen.Column] = {glyph, screen.Style};
  screen.LastGlyph = glyph;
  if (screen.Column == VtColumns - 1) {
    screen.PendingWrap = true;
  } else {
    ++screen.Column;
  }
}

void SwitchScreen(VtScreen& screen, bool alternate, bool saveCursor, bool clear) {
  // Asking for the screen already in view does nothing, so a repeated switch neither clears it nor
  // overwrites the saved cursor.
  if (alternate == screen.OnAlternate) return;
  if (alternate && saveCursor) {
    screen.SavedRow = screen.Row;
    screen.SavedColumn = screen.Column;
    screen.SavedStyle = screen.Style;
  }
  screen.OnAlternate = alternate;
  // Must follow the change of OnAlternate, since EraseRows works on the active screen and would
  // otherwise wipe the main one.
  if (alternate && clear) EraseRows(screen, 0, VtRows);
  if (!alternate && saveCursor) {
    MoveTo(screen, screen.SavedColumn, screen.SavedRow);
    screen.Style = screen.SavedStyle;
  }
}

// ---- control sequences ----------------------------------------------------

int Parameter(const VtScreen& screen, int index, int fallback) {
  // A zero counts as left out, so ESC [ 0 A moves up one row just as ESC [ A does. Callers for
  // which zero has a meaning pass 0 as the fallback.
  if (index >= screen.ParameterCount || screen.Parameters[index] == 0) return fallback;
  return screen.Parameters[index];
}

// 38;5;n and 38;2;r;g;b: returns the colour and how many parameters it used.
int ExtendedColour(const VtScreen& screen, int index, VtStyle& colour) {
  // The index is that of the 38 or 48 itself. For 38;5;196 the colour is 196 and the result 2,
  // which the caller adds to its own index so that 5 and 196 are not taken for codes.
  int kind = Parameter(screen, index + 1, 0);
  if (kind == 5) {
    colour = static_cast<VtStyle>(Parameter(screen, index + 2, 0) & 0xFF);
    return 2;
  }
  if (kind == 2) {  // direct colour: kept only as "some colour"
    // The three parts are folded into eight bits: 0;95;135 gives 5Fh ^ 87h = D8h, or 216.
    // Different direct colours can end up with the same value.
    colour = static_cast<VtStyle>((Parameter(screen, index + 2, 0) ^ Parameter(screen, index + 3, 0) ^
                                   Parameter(screen, index + 4, 0)) & 0xFF);
    return 4;
  }
  return 0;
}

void SelectGraphicRendition(VtScreen& screen) {
  // A bare ESC [ m has no parameters. StartCsi has set the first one to 0, so counting it makes
  // the loop perform a reset.
  if (screen.ParameterCount == 0) screen.ParameterCount = 1;
  for (int i = 0; i < screen.ParameterCount; ++i) {
    // Read directly, since 0 is a code of its own here. For 1;38;5;208;44 the loop sets bold,
    // takes 208 as the foreground while skipping two parameters, and then sets background 4.
    int code = screen.Parameters[i];
    VtStyle& style = screen.Style;
    VtStyle colour = 0;
    if (code == 0) style = VtDefaultStyle;
    else if (code == 1) style |= Bold;
    else if (code == 4) style |= Underline;
    else if (code == 5) style |= Blink;
    else if (code == 7) style |= Reverse;
    else if (code == 22) style &= ~Bold;
    else if (code == 24) style &= ~Underline;
    else if (code == 25) style &= ~Blink;
    else if (code == 27) style &= ~Reverse;
    else if (code >= 30 && code <= 37) style = WithForeground(style, static_cast<VtStyle>(code - 30));
    else if (code >= 90 && code <= 97) style = WithForeground(style, static_cast<VtStyle>(code - 90 + 8));
    else if (code >= 40 && code <= 47) style = WithBackground(style, static_cast<VtStyle>(code - 40));
    else if (code >= 100 && code <= 107) style = WithBackground(style, static_cast<VtStyle>(code - 100 + 8));
    else if (code == 39) style = WithForeground(style, VtDefaultColour);
    else if (code == 49) style = WithBackground(style, VtDefaultColour);
    else if (code == 38) { i += ExtendedColour(screen, i, colour); style = WithForeground(style, colour); }
    else if (code == 48) { i += ExtendedColour(screen, i, colour); style = WithBackground(style, colour); }
  }
}

void SetMode(VtScreen& screen, bool on) {
  // ExecuteCsi also passes on sequences marked with > or =, whose numbers do not mean these modes.
  if (screen.Private != '?') return;
  for (int i = 0; i < screen.ParameterCount; ++i) {
    switch (screen.Parameters[i]) {
      case 7: screen.AutoWrap = on; break;
      // The three modes differ in care: 47 only switches, 1047 also clears the alternate screen on
      // entry, and 1049 saves the cursor as well and restores it on leaving.
      case 47: SwitchScreen(screen, on, false, false); break;
      case 1047: SwitchScreen(screen, on, false, on); break;
      case 1049: SwitchScreen(screen, on, true, on); break;
      default: break;
    }
  }
}

void StatusReport(VtScreen& screen) {
  if (screen.Private != 0) return;
  if (Parameter(screen, 0, 0) == 6) {
    // Programs expect positions from 1, so a cursor at row 4, column 9 is reported as ESC [ 5 ; 10
    // R. The answer is only collected in Replies; nothing here sends it.
    screen.Replies += "\x1b[" + std::to_string(screen.Row + 1) + ";" +
                      std::to_string(screen.Column + 1) + "R";
  } else if (Parameter(screen, 0, 0) == 5) {
    screen.Replies += "\x1b[0n";
  }
}

void ExecuteCsi(VtScreen& screen, char final) {
  // The count for most commands, where a missing or zero parameter means 1. Those with a mode,
  // such as J and K, read the parameter again with 0 as the fallback.
  int n = Parameter(screen, 0, 1);
  int row = screen.Row, column = screen.Column;
  if (screen.Private == '?' || screen.Private == '>' || screen.Private == '=') {
    if (final == 'h' || final == 'l') SetMode(screen, final == 'h');
    return;  // other private queries and settings do not touch the grid
  }
  if (screen.Intermediate != 0) return;  // cursor style, soft reset, ...
  switch (final) {
    case '@': {  // insert blanks
      VtCell* line = Active(screen)[row];
      int count = std::min(n, VtColumns - column);
      // The ranges overlap and move to the right, so the copy runs from the end. Inserting 3 at
      // column 10 moves column 10 to 13 and drops the last three cells of the row.
      std::copy_backward(line + column, line + VtColumns - count, line + VtColumns);
      EraseCells(screen, row, column, column + count);
      screen.PendingWrap = false;
      break;
    }
    // A cursor at or below the top margin stops at that margin; one already above it may go on to
    // row 0. Case B does the same with the bottom margin.
    case 'A': MoveTo(screen, column, std::max(row - n, row >= screen.ScrollTop ? screen.ScrollTop : 0)); break;
    case 'B': MoveTo(screen, column, std::min(row + n, row <= screen.ScrollBottom ? screen.ScrollBottom : VtRows - 1)); break;
    case 'C': case 'a': MoveTo(screen, column + n, row); break;
    case 'D': MoveTo(screen, column - n, row); break;
    case 'E': MoveTo(screen, 0, row + n); break;
    case 'F': MoveTo(screen, 0, row - n); break;
    case 'G': case '`': MoveTo(screen, n - 1, row); break;
    // The sequence gives the row first and counts from 1, while MoveTo wants the column first and
    // counts from 0.
    case 'H': case 'f': MoveTo(screen, Parameter(screen, 1, 1) - 1, n - 1); break;
    case 'I': MoveTo(screen, (column / 8 + n) * 8, row); break;
    // Rounding up first makes a cursor on a tab stop go to the one before it: from 10 the result
    // is (17 / 8 - 1) * 8 = 8, and from 16 it is also 8.
    case 'Z': MoveTo(screen, ((column + 7) / 8 - n) * 8, row); break;
    case 'J': {
      int mode = Parameter(screen, 0, 0);
      // Modes 0 and 1 both include the cursor's own cell. Any other mode blanks the whole screen,
      // and the cursor stays where it is.
      if (mode == 0) { EraseCells(screen, row, column, VtColumns); EraseRows(screen, row + 1, VtRows); }
      else if (mode == 1) { EraseRows(screen, 0, row); EraseCells(screen, row, 0, column + 1); }
      else EraseRows(screen, 0, VtRows);
      break;
    }
    case 'K': {
      int mode = Parameter(screen, 0, 0);
      if (mode == 0) EraseCells(screen, row, column, VtColumns);
      else if (mode == 1) EraseCells(screen, row, 0, column + 1);
      else EraseCells(screen, row, 0, VtColumns);
      break;
    }
    case 'L':
      // Scrolling only from the cursor's row to the bottom margin leaves the rows above it in
      // place. The negative count opens blank rows at the cursor, and M uses a positive one to
      // close rows up.
      if (row >= screen.ScrollTop && row <= screen.ScrollBottom) ScrollRegion(screen, row, screen.ScrollBottom, -n);
      MoveTo(screen, 0, row);
      break;
    case 'M':
      if (row >= screen.ScrollTop && row <= screen.ScrollBottom) ScrollRegion(screen, row, screen.ScrollBottom, n);
      MoveTo(screen, 0, row);
      break;
    case 'P': {  // delete characters
      VtCell* line = Active(screen)[row];
      int count = std::min(n, VtColumns - column);
      // Here the cells move to the left, so a forward copy reads each one before it is
      // overwritten.
      std::copy(line + column + count, line + VtColumns, line + column);
      EraseCells(screen, row, VtColumns - count, VtColumns);
      screen.PendingWrap = false;
      break;
    }
    case 'S': ScrollRegion(screen, screen.ScrollTop, screen.ScrollBottom, n); break;
    case 'T': ScrollRegion(screen, screen.ScrollTop, screen.ScrollBottom, -n); break;
    case 'X': EraseCells(screen, row, column, column + n); screen.PendingWrap = false; break;
    case 'b': for (int i = 0; i < n; ++i) PutGlyph(screen, screen.LastGlyph); break;
    case 'd': MoveTo(screen, column, n - 1); break;
    case 'e': MoveTo(screen, column, row + n); break;
    case 'm': SelectGraphicRendition(screen); break;
    case 'n': StatusReport(screen); break;
    case 'c': if (Parameter(screen, 0, 0) == 0) screen.Replies += "\x1b[?62;22c"; break;
    case 'r': {
      int top = Parameter(screen, 0, 1) - 1, bottom = Parameter(screen, 1, VtRows) - 1;
      // A region needs at least two rows and must end on the screen; other requests are ignored.
      // Without parameters the margins return to the full screen. An accepted request also sends
      // the cursor to the top left.
      if (top < bottom && bottom < VtRows) {
        screen.ScrollTop = top;
        screen.ScrollBottom = bottom;
        MoveTo(screen, 0, 0);
      }
      break;
    }
    // Saves the position only, in the same fields as ESC 7, which saves the style too.
    case 's': screen.SavedRow = row; screen.SavedColumn = column; break;
    case 'u': MoveTo(screen, screen.SavedColumn, screen.SavedRow); break;
    default: break;  // modes, window operations, ...: no effect on the grid
  }
}

void ExecuteEscape(VtScreen& screen, char final) {
  switch (final) {
    case '7':
      screen.SavedRow = screen.Row;
      screen.SavedColumn = screen.Column;
      screen.SavedStyle = screen.Style;
      break;
    case '8':
      MoveTo(screen, screen.SavedColumn, screen.SavedRow);
      screen.Style = screen.SavedStyle;
      break;
    case 'D': Index(screen); break;
    case 'E': screen.Column = 0; Index(screen); break;
    case 'M': ReverseIndex(screen); break;
    // Replaces the whole state, including margins, modes, both grids and any Replies not yet
    // collected.
    case 'c': ResetVt(screen); break;
    default: break;  // keypad modes and the like
  }
}

void Control(VtScreen& screen, unsigned char byte) {
  switch (byte) {
    case '\b': if (screen.Column > 0) MoveTo(screen, screen.Column - 1, screen.Row); break;
    case '\t': MoveTo(screen, (screen.Column / 8 + 1) * 8, screen.Row); break;
    // The column is kept, so a return to the left edge needs a CR of its own.
    case '\n': case '\v': case '\f': Index(screen); break;
    case '\r': MoveTo(screen, 0, screen.Row); break;
    // Also reached from inside a control sequence, which is then abandoned. Other controls leave
    // State alone, so the sequence goes on after them.
    case 0x1B: screen.State = VtParse::Escape; screen.Intermediate = 0; break;
    default: break;  // BEL, SO, SI, NUL
  }
}

void StartCsi(VtScreen& screen) {
  screen.State = VtParse::Csi;
  screen.ParameterCount = 0;
  // Clearing the first parameter is enough, because CsiByte clears each later one when its
  // separator arrives.
  screen.Parameters[0] = 0;
  screen.Private = 0;
  screen.Intermediate = 0;
}

void CsiByte(VtScreen& screen, unsigned char byte) {
  if (byte >= '0' && byte <= '9') {
    if (screen.ParameterCount == 0) screen.ParameterCount = 1;
    int& value = screen.Parameters[screen.ParameterCount - 1];
    // The cap keeps a long run of digits from overflowing: the largest value before capping is
    // 999999.
    value = std::min(value * 10 + (byte - '0'), 99999);
  } else if (byte == ';' || byte == ':') {
    // A leading separator means that the first parameter was left out, so ESC [ ; 5 H becomes 0
    // and 5, which is row 1, column 5.
    if (screen.ParameterCount == 0) screen.ParameterCount = 1;
    if (screen.ParameterCount < 16) screen.Parameters[screen.ParameterCount++] = 0;
  } else if (byte >= '<' && byte <= '?') {
    screen.Private = static_cast<char>(byte);
  } else if (byte >= 0x20 && byte <= 0x2F) {
    screen.Intermediate = static_cast<char>(byte);
  } else if (byte >= 0x40 && byte <= 0x7E) {
    screen.State = VtParse::Ground;
    ExecuteCsi(screen, static_cast<char>(byte));
  } else if (byte < 0x20) {
    Control(screen, byte);  // executed in the middle of a sequence, as xterm does
  }
}

void EscapeByte(VtScreen& screen, unsigned char byte) {
  // Ground is the default for two-byte sequences; the branches for longer ones set their own state
  // after it.
  screen.State = VtParse::Ground;
  if (byte == '[') StartCsi(screen);
  else if (byte == ']' || byte == 'P' || byte == '_' || byte == '^' || byte == 'X') screen.State = VtParse::String;
  else if (byte >= 0x20 && byte <= 0x2F) { screen.Intermediate = static_cast<char>(byte); screen.State = VtParse::EscapeCharset; }
  else ExecuteEscape(screen, static_cast<char>(byte));
}

void GroundByte(VtScreen& screen, unsigned char byte) {
  if (screen.ContinuationBytes > 0) {
    if ((byte & 0xC0) == 0x80) {
      // Each continuation byte adds six bits. E2h 94h 80h starts with 2, becomes 94h and then
      // 2500h, a horizontal line, which is drawn when the count reaches 0. The partial value lives
      // in VtScreen and so survives a cut between two calls.
      screen.Decoded = screen.Decoded << 6 | (byte & 0x3F);
      if (--screen.ContinuationBytes == 0) PutGlyph(screen, screen.Decoded);
      return;
    }
    // A glyph broken off early is shown as U+FFFD, and the byte that broke it is then handled
    // afresh below, so an ESC or a letter at that point is not lost.
    screen.ContinuationBytes = 0;
    PutGlyph(screen, U'\uFFFD');
  }
  if (byte < 0x20 || byte == 0x7F) Control(screen, byte);
  else if (byte < 0x80) PutGlyph(screen, byte);
  else if ((byte & 0xE0) == 0xC0) { screen.Decoded = byte & 0x1F; screen.ContinuationBytes = 1; }
  else if ((byte & 0xF0) == 0xE0) { screen.Decoded = byte & 0x0F; screen.ContinuationBytes = 2; }
  else if ((byte & 0xF8) == 0xF0) { screen.Decoded = byte & 0x07; screen.ContinuationBytes = 3; }
  else PutGlyph(screen, U'\uFFFD');
}

}  // namespace

void ResetVt(VtScreen& screen) { screen = VtScreen{}; }

void FeedVt(VtScreen& screen, const char* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    // A plain char may be signed, which would make bytes from 80h up negative and break the range
    // checks.
    unsigned char byte = static_cast<unsigned char>(bytes[i]);
    switch (screen.State) {
      case VtParse::Ground: GroundByte(screen, byte); break;
      case VtParse::Escape: EscapeByte(screen, byte); break;
      case VtParse::EscapeCharset:
        // Only the set named after ESC ( counts: 0 turns line drawing on and any other byte, such
        // as B, turns it off. After other intermediates the byte is just swallowed, so it is not
        // drawn as text.
        if (screen.Intermediate == '(') screen.LineDrawing = byte == '0';
        screen.State = VtParse::Ground;
        break;
      case VtParse::Csi: CsiByte(screen, byte); break;
      case VtParse::String:  // OSC, DCS, APC, PM: ended by BEL or ESC backslash
        if (byte == 0x07) screen.State = VtParse::Ground;
        else if (byte == 0x1B) screen.State = VtParse::StringEscape;
        break;
      case VtParse::StringEscape:
        // An ESC not followed by a backslash does not end the string, and the skipping goes on.
        screen.State = byte == '\\' ? VtParse::Ground : VtParse::String;
        break;
    }
  }
}

const VtCell& VtCellAt(const VtScreen& screen, int column, int row) {
  const Grid& grid = screen.OnAlternate ? screen.Alternate : screen.Main;
  // Takes positions from 1 and does not check them, so callers must stay on the screen. The
  // reference is to the live cell, which later input can change.
  return grid[row - 1][column - 1];
}

std::string VtRowText(const VtScreen& screen, int row) {
  std::u32string glyphs;
  for (int column = 1; column <= VtColumns; ++column) glyphs += VtCellAt(screen, column, row).Glyph;
  while (!glyphs.empty() && glyphs.back() == U' ') glyphs.pop_back();
  std::string text;
  // Written out as UTF-8, so that a caller can search the row with an ordinary string literal.
  // Trailing blanks are gone by now, and an empty row gives an empty string.
  for (char32_t c : glyphs) {
    if (c < 0x80) {
      text += static_cast<char>(c);
    } else if (c < 0x800) {
      text += static_cast<char>(0xC0 | c >> 6);
      text += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      text += static_cast<char>(0xE0 | c >> 12);
      text += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      text += static_cast<char>(0xF0 | c >> 18);
      text += static_cast<char>(0x80 | (c >> 12 & 0x3F));
      text += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      text += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return text;
}

bool VtTextAt(const VtScreen& screen, int column, int row, std::u32string_view text) {
  // Text that would run past the right edge is a mismatch, which also keeps the loop from reading
  // beyond the row. Only glyphs are compared, not styles.
  if (column - 1 + static_cast<int>(text.size()) > VtColumns) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (VtCellAt(screen, column + static_cast<int>(i), row).Glyph != text[i]) return false;
  }
  return true;
}

// Stricter than VtTextAt: the text must start in column 1 and the rest of the row must be blank,
// so leftovers from an earlier screen make it fail.
bool VtRowIs(const VtScreen& screen, int row, std::u32string_view text) {
  if (!VtTextAt(screen, 1, row, text)) return false;
  for (int column = static_cast<int>(text.size()) + 1; column <= VtColumns; ++column) {
    if (VtCellAt(screen, column, row).Glyph != U' ') return false;
  }
  return true;
}
