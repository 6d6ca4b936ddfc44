// Bytes to the terminal: all of them, through partial writes, interrupted
// writes and a terminal that is not ready to take more, unless the break key
// comes while the terminal holds them up.
#pragma once

#include <cstddef>

// WriteAll's answer when the break key came before every byte went: the
// rest is not written (the run is ending; the terminal may have stopped
// reading).
constexpr int WriteCutByBreak = -1;

// Writes every byte to the descriptor; 0, WriteCutByBreak, or the error
// number of the write that failed.
int WriteAll(int descriptor, const char* bytes, std::size_t count);

// A frame to standard output. A failed write ends the run with the fatal
// error report of its error number; false when the break key cut it short.
bool WriteFrame(const char* bytes, std::size_t count);
