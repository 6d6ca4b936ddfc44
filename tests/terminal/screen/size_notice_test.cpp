// The notice on a terminal too small for the picture says what to do in one
// line that fits.
#include <gtest/gtest.h>

#include <string>

#include "terminal/screen/size_notice.h"

namespace {

// Compares the notice for a range of line widths with the exact text expected, and checks that it
// does not exceed the line. The height stays at 20 rows throughout, since only the width chooses
// the form.
std::string Notice(int columns, bool utf8 = true) {
  char text[96];
  return std::string(text, SizeNoticeText(text, sizeof text, columns, 20, utf8));
}

// Skips UTF-8 continuation bytes, so the two-byte "×" counts once.
std::size_t Width(const std::string& text) {
  std::size_t width = 0;
  for (char byte : text) width += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
  return width;
}

struct NoticeCase {
  int Columns;
  const char* Text;
};

TEST(SizeNotice, TheLongestFormThatFitsTheLine) {
  // The longest form is exactly 65 wide, so 64 columns already take the next. At 3 even the
  // shortest is cut, after a whole character.
  constexpr NoticeCase Cases[] = {
      {79, "Enlarge this terminal to 80\u00D725 or more to read ZOP (it is 79\u00D720)."},
      {65, "Enlarge this terminal to 80\u00D725 or more to read ZOP (it is 65\u00D720)."},
      {64, "Enlarge the terminal to 80\u00D725 (now 64\u00D720)"},
      {40, "Enlarge to 80\u00D725 (40\u00D720)"},
      {20, "Enlarge to 80\u00D725"},
      {10, "80\u00D725"},
      {3, "80\u00D7"},
  };
  for (const NoticeCase& notice : Cases) {
    EXPECT_EQ(Notice(notice.Columns), notice.Text) << notice.Columns << " columns";
    EXPECT_LE(Width(Notice(notice.Columns)), static_cast<std::size_t>(notice.Columns));
  }
  EXPECT_EQ(Notice(64, false), "Enlarge the terminal to 80x25 (now 64x20)");
}

}  // namespace
