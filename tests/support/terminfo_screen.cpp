/*
 * Plays the bytes a terminal would receive onto an in-memory grid of cells, then compares that
 * grid with the screen model. Starting expands the terminal's parameterised strings for the
 * screen's size into a map from bytes to action. Feeding takes the longest control at each
 * position, or else one glyph, and applies it to the cells, the cursor and the current looks. The
 * comparison reads the finished state and reports the first difference. Start has to come before
 * feed, since the map is built there, and a refusal lasts until the next reset.
 */
#include "support/terminfo_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <term.h>

#include "dos/code_page_437.h"
#include "dos/screen_model.h"
#include "terminal/screen/blank_looks.h"
#include "terminal/screen/glyphs.h"

namespace {

// Learnt colour numbers begin at 0, so -1 can never be mistaken for one of them.
constexpr TerminalLooks OwnLooks = {-1, -1, false, false, false, false};

// SkipPadding runs before the first byte and again after each byte copied, so padding in the
// middle or at the end is dropped as well.
std::string WithoutPadding(const char* text) {
  std::string bytes;
  for (const char* at = SkipPadding(text); *at != '\0'; at = SkipPadding(at + 1)) bytes += *at;
  return bytes;
}

// A null string is a capability the terminal lacks. One that is nothing but padding is left out
// too, as it has no first byte to mark in StartsControl.
void Learn(TerminfoScreen& screen, const char* text, ControlAction action) {
  if (text == nullptr) return;
  std::string bytes = WithoutPadding(text);
  if (bytes.empty()) return;
  screen.Controls.emplace(bytes, action);  // the first meaning learnt stays
  screen.LongestControl = std::max(screen.LongestControl, bytes.size());
  screen.StartsControl[static_cast<unsigned char>(bytes[0])] = true;
}

// The range is half open, and the number that fills in the form is also kept as the action's
// First. A from at or above to learns nothing.
void LearnNumbered(TerminfoScreen& screen, const char* form, Control kind, int from, int to) {
  if (form == nullptr) return;
  // tiparm may reuse its result buffer, so each string is copied by Learn before the next call.
  for (int number = from; number < to; ++number) Learn(screen, tiparm(form, number), {kind, number, 0});
}

// Two capabilities may share the same bytes, and then the order of the calls here decides which
// action they mean.
void LearnAll(TerminfoScreen& screen) {
  const TerminalDescription& t = screen.Terminal;
  if (t.MoveTo != nullptr) {
    for (int row = 0; row < screen.Rows; ++row) {
      for (int column = 0; column < screen.Columns; ++column) {
        // Row comes first, as terminfo's cursor address takes it, so First is the row and Second
        // the column, both 0-based. With the common form that adds one to each, row 4 and column 9
        // give ESC [ 5 ; 10 H, stored as {MoveTo, 4, 9}.
        Learn(screen, tiparm(t.MoveTo, row, column), {Control::MoveTo, row, column});
      }
    }
  }
  LearnNumbered(screen, t.MoveToRow, Control::MoveToRow, 0, screen.Rows);
  LearnNumbered(screen, t.MoveToColumn, Control::MoveToColumn, 0, screen.Columns);
  // A distance of 0 is no movement and the widest useful one is a column less than the width: 1 to
  // 79 on 80 columns.
  LearnNumbered(screen, t.Right, Control::Right, 1, screen.Columns);
  LearnNumbered(screen, t.InsertBlanks, Control::InsertBlanks, 1, screen.Columns);
  // The cap keeps a terminal that reports millions of colours from filling the map with as many
  // strings.
  int colours = t.Colours < 256 ? t.Colours : 256;
  LearnNumbered(screen, t.SetForeground, Control::Foreground, 0, colours);
  LearnNumbered(screen, t.SetBackground, Control::Background, 0, colours);
  // Strings listed as NoEffect still have to be learnt: they are consumed without changing the
  // screen, where unknown bytes would be refused.
  const struct {
    const char* Text;
    Control Kind;
  } plain[] = {
      {t.Left, Control::Left}, {t.Down, Control::Down}, {t.CarriageReturn, Control::CarriageReturn},
      {t.ResetLooks, Control::ResetLooks}, {t.Bold, Control::Bold}, {t.Blink, Control::Blink},
      {t.Reverse, Control::Reverse}, {t.OriginalColours, Control::OriginalColours},
      {t.LineDrawingOn, Control::LineDrawingOn}, {t.LineDrawingOff, Control::LineDrawingOff},
      {t.Clear, Control::Clear}, {t.ClearToEndOfLine, Control::ClearToEndOfLine},
      {t.CursorHidden, Control::CursorHidden}, {t.CursorShown, Control::CursorShown},
      {t.MarginsOff, Control::MarginsOff}, {t.MarginsOn, Control::MarginsOn}, {t.InsertOn, Control::InsertOn},
      {t.InsertOff, Control::InsertOff}, {t.InsertBlank, Control::InsertBlanks},
      {t.EnableLineDrawing, Control::NoEffect}, {t.EnterScreen, Control::NoEffect},
      {t.LeaveScreen, Control::NoEffect}, {t.Bell, Control::NoEffect},
  };
  // The 1 counts only for InsertBlank, which has no parameter and inserts a single blank; the
  // other kinds in the table ignore First.
  for (const auto& control : plain) Learn(screen, control.Text, {control.Kind, 1, 0});
}

// Nothing is range-checked here; callers rely on the cursor being kept inside the screen. On 80
// columns, column 3 of row 2 is cell 163.
EmulatedCell& CellAt(TerminfoScreen& screen, int column, int row) {  // 0-based
  return screen.Cells[static_cast<std::size_t>(row * screen.Columns + column)];
}

// What erasing leaves: a blank in the current background where the terminal
// erases with it.
EmulatedCell Erased(const TerminfoScreen& screen) {
  TerminalLooks looks = OwnLooks;
  // Only the background carries over. After background 4 an erased cell has foreground -1,
  // background 4 and no bold, blink or reverse.
  if (screen.Terminal.BackgroundErase) looks.Background = screen.Looks.Background;
  return {U' ', false, looks};
}

// Targets outside the screen stop at its edge: moving right by 10 from column 75 of 80 ends at 79.
// Placing the cursor also cancels a delayed wrap, so the next glyph lands exactly here.
void MoveTo(TerminfoScreen& screen, int column, int row) {
  screen.Column = column < 0 ? 0 : column >= screen.Columns ? screen.Columns - 1 : column;
  screen.Row = row < 0 ? 0 : row >= screen.Rows ? screen.Rows - 1 : row;
  screen.WrapPending = false;
}

// The column is kept. On the last row the cursor stays and the picture moves: the top row is
// dropped and an erased one appended, so the cell count is unchanged. The count in Scrolls later
// makes the comparison fail.
void LineDown(TerminfoScreen& screen) {
  if (screen.Row < screen.Rows - 1) {
    ++screen.Row;
    return;
  }
  ++screen.Scrolls;
  screen.Cells.erase(screen.Cells.begin(), screen.Cells.begin() + screen.Columns);
  screen.Cells.insert(screen.Cells.end(), static_cast<std::size_t>(screen.Columns), Erased(screen));
}

void InsertBlanks(TerminfoScreen& screen, int count) {
  for (int time = 0; time < count; ++time) {
    // Going from right to left copies each cell before it is overwritten. With the cursor on B,
    // ABCD becomes A, blank, B, C: the last cell falls off and the cursor stays.
    for (int column = screen.Columns - 1; column > screen.Column; --column) {
      CellAt(screen, column, screen.Row) = CellAt(screen, column - 1, screen.Row);
    }
    CellAt(screen, screen.Column, screen.Row) = Erased(screen);
  }
  screen.WrapPending = false;
}

// Whether acsc holds this character for some VT100 letter, and the
// character it holds for a letter (0: none).
bool InLineDrawingSet(const char* map, char32_t character) {
  if (map == nullptr) return false;
  // The map is a run of pairs, letter first and character second, and an unpaired last byte ends
  // the search. In "qDxE" the characters are D and E; q and x are not.
  for (; map[0] != '\0' && map[1] != '\0'; map += 2) {
    // Without the cast a byte such as 0xC4 could turn negative as a char and never equal the
    // character.
    if (static_cast<unsigned char>(map[1]) == character) return true;
  }
  return false;
}

// The opposite lookup, from letter to character: with "qDxE", q gives D. The first pair for a
// letter wins.
char LineDrawingCharacter(const char* map, char letter) {
  if (map == nullptr) return 0;
  for (; map[0] != '\0' && map[1] != '\0'; map += 2) {
    if (map[0] == letter) return map[1];
  }
  return 0;
}

// On 80 columns with the delayed wrap, a glyph in column 79 leaves the cursor there and sets
// WrapPending; the next glyph moves to column 0 a row down and is written there. Without the delay
// the cursor moves at once, so a glyph in the bottom-right cell scrolls. With margins off, the
// cursor stays in column 79 and later glyphs overwrite that cell.
void PutGlyph(TerminfoScreen& screen, char32_t glyph) {
  if (screen.WrapPending && screen.AutoMargin) {
    screen.Column = 0;
    LineDown(screen);
  }
  screen.WrapPending = false;
  bool lineDrawing = screen.Looks.LineDrawing;
  // Shifting comes after any wrap, so it is the new row that makes room; the blank it leaves is
  // overwritten just below.
  if (screen.Inserting) InsertBlanks(screen, 1);
  TerminalLooks looks = screen.Looks;
  // The cell's own flag records line drawing, so the copy in its looks is cleared to keep it in
  // one place.
  looks.LineDrawing = false;
  CellAt(screen, screen.Column, screen.Row) = {glyph, lineDrawing, looks};
  if (screen.Column < screen.Columns - 1) {
    ++screen.Column;
  } else if (screen.AutoMargin && screen.Terminal.LateWrap) {
    screen.WrapPending = true;
  } else if (screen.AutoMargin) {
    screen.Column = 0;
    LineDown(screen);
  }
}

void Perform(TerminfoScreen& screen, const ControlAction& action) {
  // A reference, so changes last in the screen and apply to the glyphs that follow.
  TerminalLooks& looks = screen.Looks;
  switch (action.Kind) {
    case Control::MoveTo: MoveTo(screen, action.Second, action.First); break;
    case Control::MoveToRow: MoveTo(screen, screen.Column, action.First); break;
    case Control::MoveToColumn: MoveTo(screen, action.First, screen.Row); break;
    case Control::Left: MoveTo(screen, screen.Column - 1, screen.Row); break;
    case Control::Right: MoveTo(screen, screen.Column + action.First, screen.Row); break;
    case Control::Down:
      // LineDown leaves a delayed wrap alone, so it is cancelled here; otherwise the next glyph
      // would move down a second time.
      screen.WrapPending = false;
      LineDown(screen);
      break;
    case Control::CarriageReturn: MoveTo(screen, 0, screen.Row); break;
    // Besides colours and attributes this ends line drawing, whereas OriginalColours below changes
    // the two colours only.
    case Control::ResetLooks: looks = OwnLooks; break;
    case Control::Foreground: looks.Foreground = action.First; break;
    case Control::Background: looks.Background = action.First; break;
    case Control::OriginalColours: looks.Foreground = looks.Background = -1; break;
    case Control::Bold: looks.Bold = true; break;
    case Control::Blink: looks.Blink = true; break;
    case Control::Reverse: looks.Reverse = true; break;
    case Control::LineDrawingOn: looks.LineDrawing = true; break;
    case Control::LineDrawingOff: looks.LineDrawing = false; break;
    case Control::Clear:
      std::fill(screen.Cells.begin(), screen.Cells.end(), Erased(screen));
      MoveTo(screen, 0, 0);
      break;
    case Control::ClearToEndOfLine:
      // The cell under the cursor is erased too, and the cursor does not move.
      for (int column = screen.Column; column < screen.Columns; ++column) CellAt(screen, column, screen.Row) = Erased(screen);
      break;
    case Control::CursorHidden: screen.CursorVisible = false; break;
    case Control::CursorShown: screen.CursorVisible = true; break;
    case Control::MarginsOff: screen.AutoMargin = false; break;
    case Control::MarginsOn: screen.AutoMargin = true; break;
    case Control::InsertOn: screen.Inserting = true; break;
    case Control::InsertOff: screen.Inserting = false; break;
    case Control::InsertBlanks: InsertBlanks(screen, action.First); break;
    case Control::NoEffect: break;
  }
}

// The longest control string at the start of the bytes: its length, or 0.
std::size_t MatchControl(const TerminfoScreen& screen, const std::string& bytes, std::size_t at, ControlAction& action) {
  if (!screen.StartsControl[static_cast<unsigned char>(bytes[at])]) return 0;
  std::size_t longest = std::min(screen.LongestControl, bytes.size() - at);
  // Longest first, because one control may begin another. If ESC ( B ends line drawing and ESC ( B
  // ESC [ m resets the looks, the six bytes must match as the reset, not as the shorter string
  // with a rest.
  for (std::size_t length = longest; length > 0; --length) {
    // The map's transparent comparison lets a view be looked up, so no string is built for each
    // length tried.
    auto found = screen.Controls.find(std::string_view(bytes).substr(at, length));
    if (found != screen.Controls.end()) {
      action = found->second;
      return length;
    }
  }
  return 0;
}

// One glyph of UTF-8, shortest form, a character that takes a column; its
// length, or 0.
std::size_t DecodeUtf8(const std::string& bytes, std::size_t at, char32_t& glyph) {
  unsigned char first = static_cast<unsigned char>(bytes[at]);
  // Stray continuation bytes and the lead bytes of four-byte forms give 0, so nothing above U+FFFF
  // is accepted.
  std::size_t length = first < 0x80 ? 1 : (first & 0xE0) == 0xC0 ? 2 : (first & 0xF0) == 0xE0 ? 3 : 0;
  if (length == 0 || at + length > bytes.size()) return 0;
  // The lead byte's payload bits start the value and each further byte adds six. E2 94 80 goes
  // 0x02, 0x94, 0x2500.
  glyph = length == 1 ? first : length == 2 ? first & 0x1Fu : first & 0x0Fu;
  for (std::size_t next = 1; next < length; ++next) {
    unsigned char byte = static_cast<unsigned char>(bytes[at + next]);
    if ((byte & 0xC0) != 0x80) return 0;
    glyph = glyph << 6 | (byte & 0x3Fu);
  }
  // C1 81 decodes to 0x41, which fits one byte, so this longer spelling is rejected.
  bool shortest = length == 1 || (length == 2 && glyph >= 0x80) || (length == 3 && glyph >= 0x800);
  // Leaving out control characters means an ESC that starts no learnt string is refused instead of
  // being drawn as a glyph.
  bool control = glyph < 0x20 || (glyph >= 0x7F && glyph < 0xA0);
  return shortest && !control ? length : 0;
}

std::string Shown(const std::string& bytes, std::size_t at) {
  std::string text;
  for (std::size_t i = at; i < bytes.size() && i < at + 12; ++i) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02X ", static_cast<unsigned char>(bytes[i]));
    text += hex;
  }
  return text;
}

std::string Describe(const EmulatedCell& cell) {
  char text[96];
  std::snprintf(text, sizeof text, "U+%04X%s fg %d bg %d%s%s%s", static_cast<unsigned>(cell.Glyph),
                cell.LineDrawing ? " (line drawing)" : "", cell.Looks.Foreground, cell.Looks.Background,
                cell.Looks.Bold ? " bold" : "", cell.Looks.Blink ? " blink" : "", cell.Looks.Reverse ? " reverse" : "");
  return text;
}

// The cell a model cell should become: its glyph as this terminal shows it,
// its looks as the frame writer's table has them.
EmulatedCell ExpectedCell(const TerminfoScreen& screen, const TerminalForms& forms, std::uint8_t character,
                          std::uint8_t attribute) {
  // The looks come from the same table the writer uses, so the comparison tests whether they
  // arrive on the screen, not whether the table chose good colours.
  TerminalLooks looks = forms.Looks[attribute];
  if (screen.Terminal.Utf8) return {CodePage437[character], false, looks};
  GlyphStandIn standIn = CodePage437StandIns[character];
  char lineDrawing = standIn.LineDrawing && screen.Terminal.LineDrawingOn != nullptr
                         ? LineDrawingCharacter(screen.Terminal.LineDrawingMap, standIn.Character)
                         : 0;
  if (lineDrawing != 0) return {static_cast<unsigned char>(lineDrawing), true, looks};
  // The plain stand-in of a line-drawing character the terminal lacks, as
  // the writer's table has it.
  char plain = standIn.LineDrawing ? forms.Glyphs[character].Bytes[0] : standIn.Character;
  return {static_cast<unsigned char>(plain), false, looks};
}

// A blank shows its background only, or its foreground where reversed.
bool LooksAlike(const EmulatedCell& shown, const EmulatedCell& expected, bool blank) {
  const TerminalLooks& a = shown.Looks;
  const TerminalLooks& b = expected.Looks;
  // Bold, blink and the colour that does not show are ignored: a space written with foreground 7
  // on background 4 equals one erased with foreground -1 on 4.
  if (blank) return a.Reverse == b.Reverse && (a.Reverse ? a.Foreground == b.Foreground : a.Background == b.Background);
  return a.Foreground == b.Foreground && a.Background == b.Background && a.Bold == b.Bold && a.Blink == b.Blink &&
         a.Reverse == b.Reverse;
}

}  // namespace

void StartTerminfoScreen(TerminfoScreen& screen, const TerminalDescription& terminal, int width, int height) {
  screen.Terminal = terminal;
  screen.Columns = width;
  screen.Rows = height;
  screen.Controls.clear();
  screen.LongestControl = 0;
  std::memset(screen.StartsControl, 0, sizeof screen.StartsControl);
  // The size must be set already, as the loops over rows, columns and distances run to it.
  LearnAll(screen);
  ResetTerminfoScreen(screen, width, height);
}

// The learnt controls are kept, so a screen can be used again without expanding them anew.
void ResetTerminfoScreen(TerminfoScreen& screen, int width, int height) {
  screen.Columns = width;
  screen.Rows = height;
  // Set before the cells are filled, because Erased may take its background from the current
  // looks.
  screen.Looks = OwnLooks;
  screen.Cells.assign(static_cast<std::size_t>(width * height), Erased(screen));
  screen.Column = screen.Row = 0;
  screen.WrapPending = false;
  screen.AutoMargin = screen.Terminal.AutoMargin;
  screen.Inserting = false;
  screen.CursorVisible = true;
  screen.Scrolls = 0;
  screen.Refused.clear();
}

// Cursor, looks and modes carry over from call to call, but each control or glyph must be whole
// within one call. The position in a refusal counts from the start of that call's bytes.
bool FeedTerminfoScreen(TerminfoScreen& screen, const std::string& bytes) {
  for (std::size_t at = 0; at < bytes.size() && screen.Refused.empty();) {
    ControlAction action{};
    if (std::size_t length = MatchControl(screen, bytes, at, action)) {
      Perform(screen, action);
      at += length;
      continue;
    }
    char32_t glyph = 0;
    std::size_t length = 0;
    unsigned char byte = static_cast<unsigned char>(bytes[at]);
    if (screen.Terminal.Utf8) {
      // Outside UTF-8, only printable ASCII passes as a glyph. Other bytes count only while line
      // drawing is on and the map holds them.
      length = DecodeUtf8(bytes, at, glyph);
    } else if ((byte >= 0x20 && byte < 0x7F) ||
               (screen.Looks.LineDrawing && InLineDrawingSet(screen.Terminal.LineDrawingMap, byte))) {
      glyph = byte;
      length = 1;
    }
    if (length == 0) {
      screen.Refused = "not the terminal's own at byte " + std::to_string(at) + ": " + Shown(bytes, at);
      break;
    }
    PutGlyph(screen, glyph);
    at += length;
  }
  return screen.Refused.empty();
}

// Column 80 of row 25 on an 80-column screen is cell 1999. Scrolling or resetting invalidates the
// reference.
const EmulatedCell& EmulatedCellAt(const TerminfoScreen& screen, int column, int row) {
  return screen.Cells[static_cast<std::size_t>((row - 1) * screen.Columns + column - 1)];
}

std::string DifferenceFromModel(const TerminfoScreen& screen, const TerminalForms& forms, bool skipCorner) {
  // Feeding stops at a refusal, so the cells show an incomplete picture and comparing them would
  // hide the cause.
  if (!screen.Refused.empty()) return screen.Refused;
  if (screen.Scrolls > 0) return "the screen scrolled";
  for (int row = 1; row <= ScreenRows; ++row) {
    for (int column = 1; column <= ScreenColumns; ++column) {
      // On a terminal that wraps without delay, writing this cell would scroll the screen, so a
      // caller can leave it out.
      if (skipCorner && column == ScreenColumns && row == ScreenRows) continue;
      std::size_t offset = CellOffset(column, row);
      std::uint8_t character = Screen.Page[offset];
      // Each model cell is two bytes in the page, the character and then its attribute.
      EmulatedCell expected = ExpectedCell(screen, forms, character, Screen.Page[offset + 1]);
      const EmulatedCell& shown = EmulatedCellAt(screen, column, row);
      // A blank may be left by erasing, as a space.
      bool blank = IsBlank(character);
      bool sameGlyph = (shown.Glyph == expected.Glyph && shown.LineDrawing == expected.LineDrawing) ||
                       (blank && shown.Glyph == U' ' && !shown.LineDrawing);
      if (!sameGlyph || !LooksAlike(shown, expected, blank)) {
        return "cell " + std::to_string(column) + "," + std::to_string(row) + " shows " + Describe(shown) +
               ", not " + Describe(expected);
      }
    }
  }
  // A terminal without civis cannot hide its cursor.
  bool canHide = screen.Terminal.CursorHidden != nullptr;
  // A cursor hidden when the model shows it is always a difference; one shown when the model hides
  // it counts only if the terminal could have hidden it.
  if (screen.CursorVisible != Screen.CursorVisible && (Screen.CursorVisible || canHide)) {
    return Screen.CursorVisible ? "the cursor is hidden" : "the cursor is shown";
  }
  // A hidden cursor may be anywhere. The emulated position is 0-based and the model's 1-based,
  // hence the added ones.
  if (Screen.CursorVisible && (screen.Column + 1 != Screen.CursorColumn || screen.Row + 1 != Screen.CursorRow)) {
    return "the cursor is at " + std::to_string(screen.Column + 1) + "," + std::to_string(screen.Row + 1) +
           ", not at " + std::to_string(Screen.CursorColumn) + "," + std::to_string(Screen.CursorRow);
  }
  return "";
}
