// Reads a whole file with the reader's own line reading rules, as the pager
// does, line after line until the end-of-file test says so.
#pragma once

#include <cstdint>

// Returns the number of lines read. Throws when the file does not open.
std::uint64_t ReadAllLines(const char* path);
