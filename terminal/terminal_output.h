// Bytes to the terminal: all of them, through partial writes, interrupted
// writes and a terminal that is not ready to take more.
#pragma once

#include <cstddef>

// Writes every byte to the descriptor; 0, or the error number of the write
// that failed. Async-signal-safe: the ending signals use it too.
int WriteAll(int descriptor, const char* bytes, std::size_t count);

// A frame to standard output. A failed write ends the run with the fatal
// error report of its error number.
void WriteFrame(const char* bytes, std::size_t count);
