// Names and paths in the program's messages on standard error, between
// single quotes, so that none of their bytes reaches the terminal raw.
#pragma once

#include <cstdio>

// Writes 'text' to out: printable ASCII as it is, a backslash or a quote
// after a backslash, and every other byte as \xHH.
void WriteQuoted(std::FILE* out, const char* text);
