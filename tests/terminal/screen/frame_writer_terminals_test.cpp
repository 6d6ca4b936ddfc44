// Frames on real terminal types, as terminfo describes them, followed by a
// small terminal that knows only each type's own control strings: every cell
// ends with its glyph and colours, the cursor in place, nothing scrolls, and
// on the types that wrap at once after the last column the bottom-right cell
// is drawn too.
#include <gtest/gtest.h>

#include <unistd.h>

#include <curses.h>
#include <term.h>

#include <cctype>
#include <functional>
#include <string>

#include "dos/screen_model.h"
#include "support/terminfo_screen.h"
#include "terminal/screen/frame_writer.h"

namespace {

// The terminal type loaded from terminfo for the length of the call.
void WithTerminalType(const char* type, bool utf8, const std::function<void(const TerminalDescription&)>& use) {
  int status = 0;
  ASSERT_EQ(setupterm(type, STDERR_FILENO, &status), OK) << "terminfo does not know " << type;
  TERMINAL* loaded = cur_term;
  use(DescribeTerminal(utf8));
  del_curterm(loaded);
}

void Fill(std::uint8_t (*cell)(int column, int row, bool attribute)) {
  for (int row = 1; row <= ScreenRows; ++row) {
    for (int column = 1; column <= ScreenColumns; ++column) {
      Screen.Page[CellOffset(column, row)] = cell(column, row, false);
      Screen.Page[CellOffset(column, row) + 1] = cell(column, row, true);
    }
  }
}

// Every character byte and attribute byte, in the corner as well.
std::uint8_t EveryByte(int column, int row, bool attribute) {
  int index = (row - 1) * ScreenColumns + column - 1;
  return static_cast<std::uint8_t>(attribute ? index * 7 / 3 : index);
}

// Lines of text of different lengths on a few backgrounds, blanks after
// them: rows ended by erasing.
std::uint8_t ShortLines(int column, int row, bool attribute) {
  std::uint8_t background = static_cast<std::uint8_t>((row % 3) << 4);
  if (attribute) return static_cast<std::uint8_t>(background | (column % 2 == 0 ? 0x0E : 0x07));
  return column <= row * 3 ? static_cast<std::uint8_t>('a' + (column + row) % 26) : ' ';
}

// Box drawing and blanks, a coloured corner.
std::uint8_t Boxes(int column, int row, bool attribute) {
  if (attribute) return row == ScreenRows ? 0x1F : 0x03;
  if (row == ScreenRows) return column == ScreenColumns ? '*' : ' ';
  return (column + row) % 4 == 0 ? 0xC4 : (column % 5 == 0 ? 0xB3 : ' ');
}

class Frames : public ::testing::TestWithParam<const char*> {};

TEST_P(Frames, PicturesArriveWhole) {
  for (bool utf8 : {true, false}) {
    WithTerminalType(GetParam(), utf8, [&](const TerminalDescription& description) {
      static TerminalForms forms;
      PrepareTerminalForms(description, forms);
      TerminfoScreen terminal;
      StartTerminfoScreen(terminal, description, ScreenColumns, ScreenRows);
      TerminalShadow shown = {};
      shown.Columns = ScreenColumns;
      shown.Rows = ScreenRows;
      std::string bytes;
      char buffer[512];
      FrameBuffer frame = {buffer, sizeof buffer, 0, nullptr};
      static std::string* spilled;
      spilled = &bytes;
      frame.Spill = [](const char* part, std::size_t count) { spilled->append(part, count); };
      auto draw = [&] {
        AppendScreen(forms, shown, frame);
        bytes.append(frame.Bytes, frame.Count);
        frame.Count = 0;
        FeedTerminfoScreen(terminal, bytes);
        std::size_t sent = bytes.size();
        bytes.clear();
        return sent;
      };
      ResetScreen();
      AppendEnterScreen(forms, shown, frame);
      const struct {
        const char* Name;
        std::uint8_t (*Cell)(int, int, bool);
        bool CursorVisible;
      } pictures[] = {{"every byte", EveryByte, false}, {"short lines", ShortLines, true}, {"boxes", Boxes, false},
                      {"every byte again", EveryByte, true}};
      for (const auto& picture : pictures) {
        Fill(picture.Cell);
        Screen.CursorVisible = picture.CursorVisible;
        Screen.CursorColumn = 7;
        Screen.CursorRow = 9;
        draw();
        std::string where = std::string(GetParam()) + (utf8 ? ", UTF-8, " : ", not UTF-8, ") + picture.Name;
        EXPECT_EQ(DifferenceFromModel(terminal, forms, false), "") << where;
        EXPECT_EQ(draw(), 0u) << where << ": sent again";
      }
    });
  }
}

// Each case is named by its terminal type, '-' written as '_'.
std::string TypeName(const ::testing::TestParamInfo<const char*>& info) {
  std::string name = info.param;
  for (char& c : name) {
    if (std::isalnum(static_cast<unsigned char>(c)) == 0) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Terminfo, Frames,
                         ::testing::Values("xterm-256color", "linux", "screen", "vt100", "ansi", "cons25", "cygwin"),
                         TypeName);

// The types above that wrap at once after the last column, each with its
// own way around it for the bottom-right cell.
TEST(TypesWithoutLateWrap, AreAsTheTestsTakeThem) {
  const struct {
    const char* Type;
    CornerWay Way;
  } types[] = {{"ansi", CornerWay::InsertBlank}, {"cons25", CornerWay::InsertBlank}, {"cygwin", CornerWay::InsertMode}};
  for (const auto& type : types) {
    WithTerminalType(type.Type, false, [&](const TerminalDescription& description) {
      EXPECT_TRUE(description.AutoMargin && !description.LateWrap) << type.Type;
      static TerminalForms forms;
      PrepareTerminalForms(description, forms);
      EXPECT_EQ(forms.Corner, type.Way) << type.Type;
    });
  }
}

}  // namespace
