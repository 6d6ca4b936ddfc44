// The notice shown instead of the 80x25 picture on a terminal too small for
// it: what to do, in one line of the terminal's width.
#pragma once

#include <cstddef>

// The notice for a terminal of columns x rows: the longest of its forms that
// fits one line of it, cut to the line when not even the shortest does.
// "x" is the multiplication sign in UTF-8 when utf8. Answers the byte count.
std::size_t SizeNoticeText(char* text, std::size_t capacity, int columnCount, int rowCount, bool utf8);
