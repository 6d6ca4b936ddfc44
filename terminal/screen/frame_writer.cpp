#include "terminal/screen/frame_writer.h"

#include <cstring>

#include <term.h>

#include "terminal/screen/size_notice.h"

namespace {

// ---- Bytes -----------------------------------------------------------------

void AppendSpilling(FrameBuffer& frame, const char* bytes, std::size_t count) {
  while (count > 0) {
    if (frame.Count == frame.Capacity) {
      if (frame.Spill == nullptr) return;  // a buffer of fixed room: the rest is dropped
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

inline void AppendBytes(FrameBuffer& frame, const char* bytes, std::size_t count) {
  if (frame.Capacity - frame.Count < count) {
    AppendSpilling(frame, bytes, count);
    return;
  }
  std::memcpy(frame.Bytes + frame.Count, bytes, count);
  frame.Count += count;
}

inline void AppendText(FrameBuffer& frame, const ControlString& text) { AppendBytes(frame, text.Bytes, text.Length); }

void AppendForm(FrameBuffer& frame, const NumberedForm& form, int first, int second = 0) {
  if (form.Template == nullptr) return;
  if (!form.Plain) {
    AppendCapability(frame, form.Numbers == 2 ? tiparm(form.Template, first, second) : tiparm(form.Template, first));
    return;
  }
  char bytes[LongestPlainForm];
  AppendBytes(frame, bytes, WritePlainForm(form, bytes, first, second));
}

// ---- Looks -----------------------------------------------------------------

constexpr TerminalLooks TerminalsOwnLooks = {-1, -1, false, false, false, false};

bool SameLooks(const TerminalLooks& a, const TerminalLooks& b) {
  return a.Foreground == b.Foreground && a.Background == b.Background && a.Bold == b.Bold &&
         a.Blink == b.Blink && a.Reverse == b.Reverse;
}

void ResetLooks(const TerminalForms& terminal, TerminalShadow& shown, FrameBuffer& frame) {
  AppendText(frame, terminal.ResetLooks);
  shown.Looks = TerminalsOwnLooks;
}

// The looks of an attribute byte. Attributes can only be switched off all
// together (sgr0), colours each on their own.
void SetLooks(const TerminalForms& terminal, TerminalShadow& shown, FrameBuffer& frame, std::uint8_t attribute) {
  const TerminalLooks& wanted = terminal.Looks[attribute];
  TerminalLooks& now = shown.Looks;
  if (SameLooks(now, wanted)) return;
  if ((now.Bold && !wanted.Bold) || (now.Blink && !wanted.Blink) || (now.Reverse && !wanted.Reverse) ||
      (now.Foreground >= 0 && wanted.Foreground < 0) || (now.Background >= 0 && wanted.Background < 0)) {
    ResetLooks(terminal, shown, frame);
  }
  if (wanted.Bold && !now.Bold) AppendText(frame, terminal.Bold);
  if (wanted.Blink && !now.Blink) AppendText(frame, terminal.Blink);
  if (wanted.Reverse && !now.Reverse) AppendText(frame, terminal.Reverse);
  if (wanted.Foreground != now.Foreground) AppendText(frame, terminal.Foreground[attribute & 0x0F]);
  if (wanted.Background != now.Background) AppendText(frame, terminal.Background[attribute >> 4 & 0x07]);
  bool lineDrawing = now.LineDrawing;
  now = wanted;
  now.LineDrawing = lineDrawing;
}

void SetLineDrawing(const TerminalForms& terminal, TerminalShadow& shown, FrameBuffer& frame, bool on) {
  if (shown.Looks.LineDrawing == on) return;
  AppendText(frame, on ? terminal.LineDrawingOn : terminal.LineDrawingOff);
  shown.Looks.LineDrawing = on;
}

// ---- Cursor motion ---------------------------------------------------------
// Every way is costed by its length alone; only the one chosen is written.

constexpr int Impossible = 1 << 20;
constexpr int LongestRepeat = 8;  // steps left or cells written again; more never pays

enum class RowStep : std::uint8_t { Stay, Down, ToRow };
enum class ColumnStep : std::uint8_t { Stay, ToColumn, Return, Left, Right, Rewrite, ReturnRight, ReturnRewrite };

struct Motion {
  bool Jump;  // cup, both at once
  RowStep Row;
  ColumnStep Column;
  int Cost;
};

int CostOf(const NumberedForm& form, int first, int second = 0) {
  return form.Template == nullptr ? Impossible : FormLength(form, first, second);
}

int CostOf(const ControlString& text, int times = 1) { return text.Length == 0 ? Impossible : text.Length * times; }

// Writing cells again as they are shown, from one column up to another on
// the row: only while they need the looks and line drawing now in force.
int RewriteCost(const TerminalForms& terminal, const TerminalShadow& shown, int from, int to, int row) {
  if (!shown.CellsKnown || to - from > LongestRepeat) return Impossible;
  const std::uint8_t* cell = &shown.Cells[row - 1].Bytes[(from - 1) * 2];
  int cost = 0;
  for (int at = from; at < to; ++at, cell += 2) {
    const Glyph& glyph = terminal.Glyphs[cell[0]];
    if (glyph.LineDrawing != shown.Looks.LineDrawing || !SameLooks(terminal.Looks[cell[1]], shown.Looks)) {
      return Impossible;
    }
    cost += glyph.Length;
  }
  return cost;
}

void Consider(Motion& best, const Motion& candidate) {
  if (candidate.Cost < best.Cost) best = candidate;
}

// Along the row from one column to another.
Motion ColumnMotion(const TerminalForms& terminal, const TerminalShadow& shown, int from, int column, int row) {
  if (column == from) return {false, RowStep::Stay, ColumnStep::Stay, 0};
  Motion best = {false, RowStep::Stay, ColumnStep::ToColumn, CostOf(terminal.MoveToColumn, column - 1)};
  int back = CostOf(terminal.CarriageReturn);
  if (column == 1) Consider(best, {false, RowStep::Stay, ColumnStep::Return, back});
  if (column < from && from - column <= LongestRepeat) {
    Consider(best, {false, RowStep::Stay, ColumnStep::Left, CostOf(terminal.Left, from - column)});
  }
  if (column > from) {
    Consider(best, {false, RowStep::Stay, ColumnStep::Right, CostOf(terminal.Right, column - from)});
    Consider(best, {false, RowStep::Stay, ColumnStep::Rewrite, RewriteCost(terminal, shown, from, column, row)});
  }
  if (column > 1 && back < Impossible) {
    Consider(best, {false, RowStep::Stay, ColumnStep::ReturnRight, back + CostOf(terminal.Right, column - 1)});
    Consider(best, {false, RowStep::Stay, ColumnStep::ReturnRewrite, back + RewriteCost(terminal, shown, 1, column, row)});
  }
  return best;
}

Motion ChooseMotion(const TerminalForms& terminal, const TerminalShadow& shown, int column, int row) {
  Motion best = {true, RowStep::Stay, ColumnStep::Stay, CostOf(terminal.MoveTo, row - 1, column - 1)};
  if (shown.CursorColumn <= 0 || shown.CursorRow <= 0) return best;
  int rowCost = 0;
  RowStep rowStep = RowStep::Stay;
  if (row != shown.CursorRow) {
    rowStep = RowStep::ToRow;
    rowCost = CostOf(terminal.MoveToRow, row - 1);
    if (row == shown.CursorRow + 1 && CostOf(terminal.Down) < rowCost) {
      rowStep = RowStep::Down;
      rowCost = CostOf(terminal.Down);
    }
  }
  if (rowCost >= best.Cost) return best;
  Motion along = ColumnMotion(terminal, shown, shown.CursorColumn, column, row);
  along.Row = rowStep;
  along.Cost += rowCost;
  Consider(best, along);
  return best;
}

void AppendRewrite(const TerminalForms& terminal, const TerminalShadow& shown, FrameBuffer& frame, int from, int to,
                   int row) {
  const std::uint8_t* cell = &shown.Cells[row - 1].Bytes[(from - 1) * 2];
  for (int at = from; at < to; ++at, cell += 2) {
    const Glyph& glyph = terminal.Glyphs[cell[0]];
    AppendBytes(frame, glyph.Bytes, glyph.Length);
  }
}

void AppendMotion(const TerminalForms& terminal, const TerminalShadow& shown, FrameBuffer& frame,
                  const Motion& motion, int column, int row) {
  if (motion.Cost >= Impossible) return;
  if (motion.Jump) {
    AppendForm(frame, terminal.MoveTo, row - 1, column - 1);
    return;
  }
  if (motion.Row == RowStep::Down) AppendText(frame, terminal.Down);
  if (motion.Row == RowStep::ToRow) AppendForm(frame, terminal.MoveToRow, row - 1);
  int from = shown.CursorColumn;
  switch (motion.Column) {
    case ColumnStep::Stay: break;
    case ColumnStep::ToColumn: AppendForm(frame, terminal.MoveToColumn, column - 1); break;
    case ColumnStep::Return: AppendText(frame, terminal.CarriageReturn); break;
    case ColumnStep::Left:
      for (int step = column; step < from; ++step) AppendText(frame, terminal.Left);
      break;
    case ColumnStep::Right: AppendForm(frame, terminal.Right, column - from); break;
    case ColumnStep::Rewrite: AppendRewrite(terminal, shown, frame, from, column, row); break;
    case ColumnStep::ReturnRight:
      AppendText(frame, terminal.CarriageReturn);
      AppendForm(frame, terminal.Right, column - 1);
      break;
    case ColumnStep::ReturnRewrite:
      AppendText(frame, terminal.CarriageReturn);
      AppendRewrite(terminal, shown, frame, 1, column, row);
      break;
  }
}

void MoveCursor(const TerminalForms& terminal, TerminalShadow& shown, FrameBuffer& frame, int column, int row) {
  if (shown.CursorColumn == column && shown.CursorRow == row) return;
  AppendMotion(terminal, shown, frame, ChooseMotion(terminal, shown, column, row), column, row);
  shown.CursorColumn = column;
  shown.CursorRow = row;
}

// After the last column the terminal's cursor waits to wrap, or has
// wrapped: its place is not relied on.
void CursorWritten(TerminalShadow& shown) {
  if (shown.CursorColumn >= ScreenColumns) {
    shown.CursorColumn = 0;
    shown.CursorRow = 0;
  } else {
    ++shown.CursorColumn;
  }
}

void SetCursorVisible(const TerminalForms& terminal, TerminalShadow& shown, FrameBuffer& frame, bool visible) {
  if (shown.CursorVisible == static_cast<int>(visible)) return;
  AppendText(frame, visible ? terminal.CursorShown : terminal.CursorHidden);
  shown.CursorVisible = visible;
}

// ---- Cells -----------------------------------------------------------------

// A row of the model: its cells and the looks they are drawn with.
struct RowPicture {
  RowCells Cells;
  std::uint8_t Looks[ScreenColumns];
};

std::uint8_t CharacterOf(const RowPicture& picture, int column) { return picture.Cells.Bytes[(column - 1) * 2]; }

bool CellDiffers(const TerminalShadow& shown, const RowPicture& picture, int column, int row) {
  if (!shown.CellsKnown) return true;
  const std::uint8_t* cell = &shown.Cells[row - 1].Bytes[(column - 1) * 2];
  return cell[0] != CharacterOf(picture, column) || cell[1] != picture.Looks[column - 1];
}

void RecordCell(TerminalShadow& shown, const RowPicture& picture, int column, int row) {
  std::uint8_t* cell = &shown.Cells[row - 1].Bytes[(column - 1) * 2];
  cell[0] = CharacterOf(picture, column);
  cell[1] = picture.Looks[column - 1];
}

// A glyph where the cursor is: with room for three bytes, all three are
// copied and only its own are counted.
inline void AppendGlyph(FrameBuffer& frame, const Glyph& glyph) {
  if (frame.Capacity - frame.Count < sizeof glyph.Bytes) {
    AppendSpilling(frame, glyph.Bytes, glyph.Length);
    return;
  }
  std::memcpy(frame.Bytes + frame.Count, glyph.Bytes, sizeof glyph.Bytes);
  frame.Count += glyph.Length;
}

// A glyph where the cursor is, in its looks.
void PutGlyph(const TerminalForms& terminal, TerminalShadow& shown, FrameBuffer& frame, const RowPicture& picture,
              int column) {
  const Glyph& glyph = terminal.Glyphs[CharacterOf(picture, column)];
  SetLooks(terminal, shown, frame, picture.Looks[column - 1]);
  SetLineDrawing(terminal, shown, frame, glyph.LineDrawing);
  AppendGlyph(frame, glyph);
}

// The bottom-right cell of a terminal that would wrap, and so scroll, right
// after writing it.
void WriteCorner(const TerminalForms& terminal, TerminalShadow& shown, FrameBuffer& frame, const RowPicture& picture,
                 int row) {
  const int column = ScreenColumns;
  if (terminal.Corner == CornerWay::NotWritten) return;
  if (terminal.Corner == CornerWay::MarginsOff) {
    MoveCursor(terminal, shown, frame, column, row);
    AppendText(frame, terminal.MarginsOff);
    PutGlyph(terminal, shown, frame, picture, column);
    AppendText(frame, terminal.MarginsOn);
  } else {
    // The cell's glyph one column to the left, then its neighbour inserted
    // before it, which pushes it into the corner.
    MoveCursor(terminal, shown, frame, column - 1, row);
    PutGlyph(terminal, shown, frame, picture, column);
    shown.CursorColumn = column;
    MoveCursor(terminal, shown, frame, column - 1, row);
    const Glyph& glyph = terminal.Glyphs[CharacterOf(picture, column - 1)];
    SetLooks(terminal, shown, frame, picture.Looks[column - 2]);
    SetLineDrawing(terminal, shown, frame, glyph.LineDrawing);
    AppendText(frame, terminal.Corner == CornerWay::InsertMode ? terminal.InsertOn : terminal.InsertBlank);
    AppendBytes(frame, glyph.Bytes, glyph.Length);
    if (terminal.Corner == CornerWay::InsertMode) AppendText(frame, terminal.InsertOff);
    RecordCell(shown, picture, column - 1, row);
  }
  RecordCell(shown, picture, column, row);
  shown.CursorColumn = 0;
  shown.CursorRow = 0;
}

// The cells from this changed one on, up to the limit, while they keep its
// looks and line drawing: glyph after glyph, the cursor placed once. An
// unchanged cell among them is written again where that is shorter than
// the shortest motion past it. Returns the column after the last one written.
int WriteRun(const TerminalForms& terminal, TerminalShadow& shown, FrameBuffer& frame, const RowPicture& picture,
             int column, int row, int limit) {
  MoveCursor(terminal, shown, frame, column, row);
  PutGlyph(terminal, shown, frame, picture, column);
  RecordCell(shown, picture, column, row);
  // The loop keeps what it needs in locals: the bytes it writes could alias
  // anything else in memory.
  const std::uint8_t look = picture.Looks[column - 1];
  const bool lineDrawing = shown.Looks.LineDrawing;
  const bool known = shown.CellsKnown;
  const int shortestSkip = terminal.ShortestSkip;
  const Glyph* glyphs = terminal.Glyphs;
  const std::uint8_t* cells = picture.Cells.Bytes;
  std::uint8_t* shownCells = shown.Cells[row - 1].Bytes;
  auto fits = [&](int at) {
    return picture.Looks[at - 1] == look && glyphs[cells[(at - 1) * 2]].LineDrawing == lineDrawing;
  };
  auto unchanged = [&](int at) {
    return known && shownCells[(at - 1) * 2] == cells[(at - 1) * 2] && shownCells[(at - 1) * 2 + 1] == look;
  };
  char* const bytes = frame.Bytes;
  const std::size_t capacity = frame.Capacity;
  std::size_t count = frame.Count;
  int next = column + 1;
  for (; next < limit; ++next) {
    const std::uint8_t character = cells[(next - 1) * 2];
    const Glyph glyph = glyphs[character];
    if (picture.Looks[next - 1] != look || glyph.LineDrawing != lineDrawing) break;
    if (unchanged(next)) {
      // How far the unchanged cells go, and what writing them again costs.
      int changed = next;
      int cost = 0;
      for (; changed < limit && fits(changed) && unchanged(changed); ++changed) {
        cost += glyphs[cells[(changed - 1) * 2]].Length;
        if (cost >= shortestSkip) break;
      }
      if (changed == limit || cost >= shortestSkip || !fits(changed)) break;
    }
    if (capacity - count < sizeof glyph.Bytes) {
      frame.Count = count;
      AppendSpilling(frame, glyph.Bytes, glyph.Length);
      count = frame.Count;
    } else {
      std::memcpy(bytes + count, glyph.Bytes, sizeof glyph.Bytes);
      count += glyph.Length;
    }
    shownCells[(next - 1) * 2] = character;
    shownCells[(next - 1) * 2 + 1] = look;
  }
  frame.Count = count;
  shown.CursorColumn = next - 1;
  CursorWritten(shown);
  return next;
}

// Where the row's closing run of blanks on one background begins (past the
// row: it has none). Erasing with el can draw them, with the background
// erase, when the picture's row is the terminal's whole line.
int ClosingBlanks(const TerminalForms& terminal, const TerminalShadow& shown, const RowPicture& picture) {
  if (terminal.ClearToEndOfLine.Length == 0 || !terminal.Capabilities.BackgroundErase ||
      shown.Columns != ScreenColumns) {
    return ScreenColumns + 1;
  }
  int background = picture.Looks[ScreenColumns - 1] & 0x70;
  int start = ScreenColumns + 1;
  while (start > 1 && IsBlank(CharacterOf(picture, start - 1)) && (picture.Looks[start - 2] & 0x70) == background) {
    --start;
  }
  return start;
}

// From this column on only blanks, with more of them changed than erasing
// the rest of the line costs.
bool ErasesBetter(const TerminalForms& terminal, const TerminalShadow& shown, const RowPicture& picture, int column,
                  int row) {
  const TerminalLooks& blankLooks = terminal.Looks[picture.Looks[column - 1]];
  if (blankLooks.Background < 0 || blankLooks.Reverse) return false;
  int changed = 0;
  for (int at = column; at <= ScreenColumns; ++at) changed += CellDiffers(shown, picture, at, row);
  return changed > terminal.ClearToEndOfLine.Length;
}

void EraseRestOfRow(const TerminalForms& terminal, TerminalShadow& shown, FrameBuffer& frame,
                    const RowPicture& picture, int column, int row) {
  MoveCursor(terminal, shown, frame, column, row);
  // Only the background shows on the erased cells.
  std::uint8_t look = picture.Looks[column - 1];
  if (shown.Looks.Background != terminal.Looks[look].Background || shown.Looks.Reverse) {
    SetLooks(terminal, shown, frame, look);
  }
  AppendText(frame, terminal.ClearToEndOfLine);
  for (int at = column; at <= ScreenColumns; ++at) RecordCell(shown, picture, at, row);
}

void AppendRow(const TerminalForms& terminal, TerminalShadow& shown, FrameBuffer& frame, int row) {
  const std::uint8_t* model = &Screen.Page[CellOffset(1, row)];
  RowCells& shownRow = shown.Cells[row - 1];
  // A row whose every cell is shown as it is, in its own attribute, has the
  // same looks: nothing to do.
  if (shown.CellsKnown && std::memcmp(model, shownRow.Bytes, sizeof shownRow.Bytes) == 0) return;
  RowPicture picture;
  std::memcpy(picture.Cells.Bytes, model, sizeof picture.Cells.Bytes);
  LooksOfRow(picture.Cells, shown.CellsKnown ? &shownRow : nullptr, picture.Looks);
  int closingBlanks = ClosingBlanks(terminal, shown, picture);
  bool corner = terminal.Corner != CornerWay::Direct && shown.Columns == ScreenColumns && row == shown.Rows;
  int column = 1;
  while (column <= ScreenColumns) {
    if (!CellDiffers(shown, picture, column, row)) {
      ++column;
      continue;
    }
    if (column >= closingBlanks) {
      if (ErasesBetter(terminal, shown, picture, column, row)) {
        EraseRestOfRow(terminal, shown, frame, picture, column, row);
        return;
      }
      closingBlanks = ScreenColumns + 1;  // fewer cells change further on: never better
    }
    if (corner && column == ScreenColumns) {
      WriteCorner(terminal, shown, frame, picture, row);
      return;
    }
    int limit = closingBlanks < ScreenColumns + 1 ? closingBlanks : ScreenColumns + 1;
    if (corner && limit > ScreenColumns) limit = ScreenColumns;
    column = WriteRun(terminal, shown, frame, picture, column, row, limit);
  }
}

}  // namespace

void AppendCapability(FrameBuffer& frame, const char* capability) {
  if (capability == nullptr) return;
  for (const char* at = SkipPadding(capability); *at != '\0'; at = SkipPadding(at + 1)) AppendBytes(frame, at, 1);
}

void AppendEnterScreen(const TerminalForms& terminal, TerminalShadow& shown, FrameBuffer& frame) {
  AppendCapability(frame, terminal.Capabilities.EnterScreen);
  AppendCapability(frame, terminal.Capabilities.EnableLineDrawing);
  shown.CursorVisible = -1;
  SetCursorVisible(terminal, shown, frame, false);
  AppendClearScreen(terminal, shown, frame);
}

void AppendClearScreen(const TerminalForms& terminal, TerminalShadow& shown, FrameBuffer& frame) {
  // With the terminal's own background, for the rows and columns outside
  // the picture.
  ResetLooks(terminal, shown, frame);
  AppendCapability(frame, terminal.Capabilities.Clear);
  shown.CellsKnown = false;
  shown.CursorColumn = 1;
  shown.CursorRow = 1;
}

void AppendScreen(const TerminalForms& terminal, TerminalShadow& shown, FrameBuffer& frame) {
  // Hidden before drawing, shown after it: the cursor never travels in sight.
  if (!Screen.CursorVisible) SetCursorVisible(terminal, shown, frame, false);
  for (int row = 1; row <= ScreenRows; ++row) AppendRow(terminal, shown, frame, row);
  shown.CellsKnown = true;
  if (Screen.CursorVisible) {
    MoveCursor(terminal, shown, frame, Screen.CursorColumn, Screen.CursorRow);
    SetCursorVisible(terminal, shown, frame, true);
  }
}

void AppendSizeNotice(const TerminalForms& terminal, TerminalShadow& shown, FrameBuffer& frame) {
  SetCursorVisible(terminal, shown, frame, false);
  AppendClearScreen(terminal, shown, frame);
  char notice[96];
  AppendBytes(frame, notice,
              SizeNoticeText(notice, sizeof notice, shown.Columns, shown.Rows, terminal.Capabilities.Utf8));
  shown.CursorColumn = 0;
  shown.CursorRow = 0;
}

void AppendCursorPlace(const TerminalForms& terminal, TerminalShadow& shown, FrameBuffer& frame) {
  MoveCursor(terminal, shown, frame, Screen.CursorColumn, Screen.CursorRow);
}

void AppendLeaveScreen(const TerminalDescription& terminal, FrameBuffer& frame) {
  AppendCapability(frame, terminal.ResetLooks);
  AppendCapability(frame, terminal.OriginalColours);
  AppendCapability(frame, terminal.CursorShown);
  AppendCapability(frame, terminal.LeaveScreen);
}
