// Random sequences of the console's window, colour, cursor and write
// operations on the screen model, with random arguments and random bytes.
// After every operation the cursor must be inside the window and no cell
// outside the window may have changed; each written byte must land at the
// cursor in the current attribute, and a clear must blank exactly the window.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dos/screen_model.h"

namespace {

constexpr std::uint8_t Blank = 0x20;

// Ends in abort, not a return, because libFuzzer takes the abort for a crash and keeps the input
// that led to it; the printed text tells which rule broke.
void Fail(const char* what) {
  std::fprintf(stderr, "console write: %s\n", what);
  std::abort();
}

void Expect(bool holds, const char* what) {
  if (!holds) Fail(what);
}

// Mostly coordinates near the screen, sometimes any value at all.
int Coordinate(FuzzedDataProvider& input) {
  // One draw in sixteen takes an int from the whole range, so extremes such as INT_MAX reach the
  // model too; the rest overlap the screen's edges by a few columns.
  if (input.ConsumeIntegralInRange(0, 15) == 0) return input.ConsumeIntegral<int>();
  return input.ConsumeIntegralInRange(-2, 83);
}

// Window edges are inclusive, and columns and rows count from 1 on the screen, not within the
// window. The model is a parameter so that a snapshot can be asked as well as the live screen.
bool InWindow(const ScreenModel& model, int column, int row) {
  return column >= model.WindowLeft && column <= model.WindowRight && row >= model.WindowTop &&
         row <= model.WindowBottom;
}

bool SameCell(const std::uint8_t* a, const std::uint8_t* b, int column, int row) {
  // A cell is two bytes, the character and then its attribute; both must agree.
  std::size_t at = CellOffset(column, row);
  return a[at] == b[at] && a[at + 1] == b[at + 1];
}

void CheckInvariants() {
  // Left may equal right, and top may equal bottom, so the smallest window is a single cell and
  // the cursor has a place to stand.
  Expect(Screen.WindowLeft >= 1 && Screen.WindowLeft <= Screen.WindowRight &&
             Screen.WindowRight <= ScreenColumns,
         "window columns outside the screen");
  Expect(Screen.WindowTop >= 1 && Screen.WindowTop <= Screen.WindowBottom &&
             Screen.WindowBottom <= ScreenRows,
         "window rows outside the screen");
  Expect(InWindow(Screen, Screen.CursorColumn, Screen.CursorRow), "cursor outside the window");
}

// Cells outside the window of before are as they were.
void CheckOutsideUnchanged(const ScreenModel& before) {
  for (int row = 1; row <= ScreenRows; ++row) {
    for (int column = 1; column <= ScreenColumns; ++column) {
      if (InWindow(before, column, row)) continue;
      Expect(SameCell(Screen.Page, before.Page, column, row), "a cell outside the window changed");
    }
  }
}

// The cursor is left out, since PlaceCursor shares this check and may rightly move it; callers
// test it with CheckCursor.
void CheckNothingMoved(const ScreenModel& before) {
  Expect(std::memcmp(Screen.Page, before.Page, ScreenImageBytes) == 0, "the page changed");
  Expect(Screen.WindowLeft == before.WindowLeft && Screen.WindowTop == before.WindowTop &&
             Screen.WindowRight == before.WindowRight && Screen.WindowBottom == before.WindowBottom,
         "the window changed");
  Expect(Screen.Attribute == before.Attribute, "the attribute changed");
}

void CheckCursor(int column, int row, const char* what) {
  Expect(Screen.CursorColumn == column && Screen.CursorRow == row, what);
}

// The page is expected, with the window scrolled up one row when scrolled
// is set: each row of the window holds the one below it, the bottom row
// blanks in the current attribute.
void CheckPage(const std::uint8_t* expected, bool scrolled) {
  if (!scrolled) {
    Expect(std::memcmp(Screen.Page, expected, ScreenImageBytes) == 0,
           "a cell changed that was not written");
    return;
  }
  for (int row = 1; row <= ScreenRows; ++row) {
    for (int column = 1; column <= ScreenColumns; ++column) {
      std::size_t at = CellOffset(column, row);
      // Text outside the window must stay put even while the window scrolls, so these cells are
      // compared in place and not with the row below.
      if (!InWindow(Screen, column, row)) {
        Expect(SameCell(Screen.Page, expected, column, row), "a cell changed that was not written");
      } else if (row < Screen.WindowBottom) {
        // The expected page already holds the byte just written, so that byte must be found one
        // row higher. With a window of rows 1 to 25, a letter written at column 80 of row 25 must
        // end up in row 24. In a window one row high this branch is never reached: the letter
        // scrolls away at once and only blanks remain.
        std::size_t below = CellOffset(column, row + 1);
        Expect(Screen.Page[at] == expected[below] && Screen.Page[at + 1] == expected[below + 1],
               "the scroll did not move a row up");
      } else {
        Expect(Screen.Page[at] == Blank && Screen.Page[at + 1] == Screen.Attribute,
               "the row a scroll brings in is not blank in the attribute");
      }
    }
  }
}

// One byte under the DOS rules, checked against the model as it was.
void CheckOneByte(const ScreenModel& before, std::uint8_t byte) {
  Expect(Screen.Attribute == before.Attribute, "a write changed the attribute");
  bool atBottom = before.CursorRow == before.WindowBottom;
  // On the bottom row the cursor keeps its row and the text moves up instead; atBottom then tells
  // CheckPage to expect that scroll.
  int nextRow = atBottom ? before.CursorRow : before.CursorRow + 1;
  switch (byte) {
    case 0x07:
      Expect(Screen.BellsPending == before.BellsPending + 1, "a bell was not counted");
      CheckCursor(before.CursorColumn, before.CursorRow, "a bell moved the cursor");
      CheckPage(before.Page, false);
      return;
    case 0x08: {
      // Backspace stops at the window's left edge, without going back to the row above, and erases
      // nothing: the page must be the same afterwards.
      int column = before.CursorColumn > before.WindowLeft ? before.CursorColumn - 1
                                                           : before.WindowLeft;
      CheckCursor(column, before.CursorRow, "backspace went wrong");
      CheckPage(before.Page, false);
      return;
    }
    case 0x0D:
      CheckCursor(before.WindowLeft, before.CursorRow, "CR did not go to the left edge");
      CheckPage(before.Page, false);
      return;
    case 0x0A:
      // LF keeps the column; only CR returns to the left edge.
      CheckCursor(before.CursorColumn, nextRow, "LF did not go one row down");
      CheckPage(before.Page, atBottom);
      return;
    // Every other byte is a character to show, including 0x00 and tab (0x09), which get no special
    // treatment.
    default: {
      std::uint8_t expected[ScreenImageBytes];
      std::memcpy(expected, before.Page, ScreenImageBytes);
      std::size_t at = CellOffset(before.CursorColumn, before.CursorRow);
      expected[at] = byte;
      expected[at + 1] = before.Attribute;
      // The wrap comes with the write into the last column, not with the byte after it. In a
      // window of columns 10 to 20, a letter at column 20 leaves the cursor at column 10 of the
      // next row, and scrolls if that write was on the bottom row.
      if (before.CursorColumn < before.WindowRight) {
        CheckCursor(before.CursorColumn + 1, before.CursorRow, "the cursor did not move right");
        CheckPage(expected, false);
      } else {
        CheckCursor(before.WindowLeft, nextRow, "no wrap at the right edge");
        CheckPage(expected, atBottom);
      }
    }
  }
}

void DefineRandomWindow(FuzzedDataProvider& input) {
  // Drawn in declarations, which run left to right. As arguments of one call the draws would have
  // no fixed order, and the same input could give different windows under different compilers.
  int left = Coordinate(input), top = Coordinate(input);
  int right = Coordinate(input), bottom = Coordinate(input);
  ScreenModel before = Screen;
  DefineWindow(left, top, right, bottom);
  // One bad edge voids the whole request; nothing is clamped. A window of 1, 1, 81, 25 must leave
  // the old window and cursor as they were.
  bool valid = left >= 1 && left <= right && right <= ScreenColumns && top >= 1 &&
               top <= bottom && bottom <= ScreenRows;
  if (!valid) {
    CheckNothingMoved(before);
    CheckCursor(before.CursorColumn, before.CursorRow, "an ignored window moved the cursor");
    return;
  }
  Expect(Screen.WindowLeft == left && Screen.WindowTop == top && Screen.WindowRight == right &&
             Screen.WindowBottom == bottom,
         "the window is not the one defined");
  CheckCursor(left, top, "a new window did not home the cursor");
  // Defining a window homes the cursor but erases nothing; blanking takes a separate ClearWindow.
  Expect(std::memcmp(Screen.Page, before.Page, ScreenImageBytes) == 0, "a window changed the page");
}

// Needs no input of its own: the window and attribute are whatever earlier operations left. The
// outside check and the loop over the inside together cover the whole page.
void ClearRandomWindow() {
  ScreenModel before = Screen;
  ClearWindow();
  CheckOutsideUnchanged(before);
  for (int row = Screen.WindowTop; row <= Screen.WindowBottom; ++row) {
    for (int column = Screen.WindowLeft; column <= Screen.WindowRight; ++column) {
      std::size_t at = CellOffset(column, row);
      Expect(Screen.Page[at] == Blank && Screen.Page[at + 1] == Screen.Attribute,
             "a cleared cell is not blank in the attribute");
    }
  }
  CheckCursor(Screen.WindowLeft, Screen.WindowTop, "a clear did not home the cursor");
}

void PlaceRandomCursor(FuzzedDataProvider& input) {
  int column = Coordinate(input), row = Coordinate(input);
  ScreenModel before = Screen;
  PlaceCursor(column, row);
  CheckNothingMoved(before);
  // PlaceCursor counts from 1 inside the window: with the left edge at 10, column 3 is screen
  // column 12. The sum is done in long long because column can be INT_MAX, which would overflow an
  // int once the left edge is 2 or more.
  long long screenColumn = static_cast<long long>(before.WindowLeft) + column - 1;
  long long screenRow = static_cast<long long>(before.WindowTop) + row - 1;
  if (column >= 1 && row >= 1 && screenColumn <= before.WindowRight &&
      screenRow <= before.WindowBottom) {
    CheckCursor(static_cast<int>(screenColumn), static_cast<int>(screenRow),
                "the cursor is not where it was placed");
  } else {
    CheckCursor(before.CursorColumn, before.CursorRow, "a place outside the window moved it");
  }
}

void SetRandomForeground(FuzzedDataProvider& input) {
  int colour = Coordinate(input);
  std::uint8_t before = Screen.Attribute;
  SetForeground(colour);
  // Only the colour's low byte counts, so 256 acts as 0 and -1 as 255.
  auto low = static_cast<std::uint8_t>(colour);
  Expect((Screen.Attribute & 0x70) == (before & 0x70), "the foreground changed the background");
  Expect((Screen.Attribute & 0x0F) == (low & 0x0F), "the foreground is not the colour's low bits");
  // Any bit above the low four turns blinking on. Colour 19 is 13h: on attribute 07h it gives 83h,
  // which is foreground 3, blinking, with the background kept.
  Expect(((Screen.Attribute & 0x80) != 0) == ((low & 0xF0) != 0), "blinking is wrong");
}

void SetRandomBackground(FuzzedDataProvider& input) {
  int colour = Coordinate(input);
  std::uint8_t before = Screen.Attribute;
  SetBackground(colour);
  Expect((Screen.Attribute & 0x8F) == (before & 0x8F), "the background changed other bits");
  // The background has three bits, 4 to 6, and the mask drops the blink bit above them. Colour 12
  // counts as 4 and turns attribute 07h into 47h.
  Expect(((Screen.Attribute >> 4) & 7) == (colour & 7), "the background is not the colour");
}

void WriteRandomBytes(FuzzedDataProvider& input) {
  bool byteByByte = input.ConsumeBool();
  std::size_t count = input.ConsumeIntegralInRange<std::size_t>(0, 300);
  // May give fewer bytes than count when the input runs out, so the vector's own size is used from
  // here on.
  std::vector<std::uint8_t> bytes = input.ConsumeBytes<std::uint8_t>(count);
  ScreenModel before = Screen;
  // A whole block is checked only for what it did outside the window, with the invariants checked
  // by the caller; the exact effect of each byte is checked in the other mode.
  if (!byteByByte) {
    WriteBytes(bytes.data(), bytes.size());
    CheckOutsideUnchanged(before);
    return;
  }
  for (std::uint8_t byte : bytes) {
    ScreenModel previous = Screen;
    WriteBytes(&byte, 1);
    CheckOneByte(previous, byte);
    CheckInvariants();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  // The screen is global and one process runs many inputs; without the reset a failure could
  // depend on inputs before this one and not repeat alone.
  ResetScreen();
  while (input.remaining_bytes() > 0) {
    // This draw takes a byte whenever one is left, so the loop ends even if the chosen operation,
    // such as a clear, reads nothing.
    switch (input.ConsumeIntegralInRange(0, 5)) {
      case 0: DefineRandomWindow(input); break;
      case 1: ClearRandomWindow(); break;
      case 2: PlaceRandomCursor(input); break;
      case 3: SetRandomForeground(input); break;
      case 4: SetRandomBackground(input); break;
      default: WriteRandomBytes(input); break;
    }
    CheckInvariants();
  }
  return 0;
}
