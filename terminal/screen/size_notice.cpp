#include "terminal/screen/size_notice.h"

#include <cstdio>

namespace {

// The forms of the notice, longest first; %s is the multiplication sign,
// %d the terminal's columnCount and rowCount.
constexpr const char* NoticeForms[] = {
    "Enlarge this terminal to 80%s25 or more to read ZOP (it is %d%s%d).",
    "Enlarge the terminal to 80%s25 (now %d%s%d)",
    "Enlarge to 80%s25 (%d%s%d)",
    "Enlarge to 80%s25",
    "80%s25",
};

// Columns a UTF-8 text takes: continuation bytes take none.
int Width(const char* text, std::size_t length) {
  int width = 0;
  for (std::size_t at = 0; at < length; ++at) {
    if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) ++width;
  }
  return width;
}

std::size_t Fill(char* text, std::size_t capacity, const char* form, const char* times, int columnCount, int rowCount) {
  int length = std::snprintf(text, capacity, form, times, columnCount, times, rowCount);
  if (length < 0) return 0;
  return static_cast<std::size_t>(length) < capacity ? static_cast<std::size_t>(length) : capacity - 1;
}

}  // namespace

std::size_t SizeNoticeText(char* text, std::size_t capacity, int columnCount, int rowCount, bool utf8) {
  const char* times = utf8 ? "\xC3\x97" : "x";
  std::size_t length = 0;
  for (const char* form : NoticeForms) {
    length = Fill(text, capacity, form, times, columnCount, rowCount);
    if (Width(text, length) <= columnCount) return length;
  }
  // Not even the shortest fits: as much of it as the line holds.
  std::size_t end = 0;
  for (int width = 0; end < length; ++end) {
    bool startsCharacter = (static_cast<unsigned char>(text[end]) & 0xC0) != 0x80;
    if (startsCharacter && ++width > columnCount) break;
  }
  return end;
}
