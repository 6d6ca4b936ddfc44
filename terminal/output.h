// Bytes to the terminal: all of them, through partial writes, interrupted
// writes and a terminal that is not ready to take more, unless the break key
// or Ctrl+Z comes before they are all written.
#pragma once

#include <cstddef>

// WriteAll's answer when the break key came before every byte went: the
// rest is not written (the run is ending; the terminal may have stopped
// reading).
constexpr int WriteCutByBreak = -1;

// WriteAll's answer when Ctrl+Z came before every byte went: the rest is not
// written, since the process is to stop now; after the stop the terminal's
// contents are unknown and the screen is drawn whole, so no half escape
// sequence of the rest ever follows.
constexpr int WriteCutBySuspend = -2;

// Writes every byte to the descriptor; 0, WriteCutByBreak,
// WriteCutBySuspend, or the error number of the write that failed.
int WriteAll(int descriptor, const char* bytes, std::size_t count);

// A frame to standard output. A failed write ends the run with the fatal
// error report of its error number; false when the break key or Ctrl+Z cut
// it short.
bool WriteFrame(const char* bytes, std::size_t count);
