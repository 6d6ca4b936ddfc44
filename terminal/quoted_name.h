// A name from outside the program (an argument, a path, an environment
// variable) as a message shows it: printable text as is, and every other
// byte as a backslash and three octal digits (ESC as \033), so that no
// control byte or escape sequence reaches the terminal. A backslash shows as
// \\. Printable text is valid UTF-8 without control or invisible
// direction-changing characters, and only where the locale's character set
// is UTF-8; elsewhere every byte from 0x80 up is escaped too.
#pragma once

#include <cstddef>

// Room for a shown name in a message: at most 255 bytes, as the browser
// edition shows a name too; a longer one is cut and ends in "...".
constexpr std::size_t QuotedNameSize = 256;

// Writes name as shown into text (capacity bytes, always terminated) and
// returns text, to be passed straight to a printf-style call:
//   char shown[QuotedNameSize];
//   fprintf(stderr, "'%s'", QuoteName(name, shown, sizeof shown));
const char* QuoteName(const char* name, char* text, std::size_t capacity);
