// The terminal's window size against the 80x25 picture: the xterm
// window-size request (CSI 8 ; rows ; columns t) that asks the terminal for
// room at start-up and, where it honoured that, for its own size back at the
// end. A terminal that ignores the request keeps the notice
// (terminal/screen/size_notice.h) until it is made large enough.
#pragma once

#include <cstddef>

#include "terminal/screen/description.h"

// Start-up: a terminal smaller than 80x25 that speaks ANSI control sequences
// is to be asked for room: 80x25, or more of a side it has more of.
void StartSizeRequest(const TerminalDescription& terminal, int columnCount, int rowCount);

// The request's bytes when it is still to be sent (then it counts as sent
// at nowMs), otherwise 0.
std::size_t TakeSizeRequest(char* bytes, std::size_t capacity, long long nowMs);

// A terminal answers a request it honours at once: its first change of size
// after the request, to the size asked for, within this time, is taken for
// the program's doing. Any other change is the reader's own.
constexpr long long SizeAnswerMs = 2000;

// What the program has to ask back when it ends.
struct SizeRestore {
  bool Due;
  int AskedColumns, AskedRows;  // asked back only while the terminal still has this size
  char Bytes[32];               // the request for the original size
  std::size_t Count;
};

// Told each size the terminal has after start-up; Due once, when that size
// is the request's answer.
SizeRestore SizeSeen(int columnCount, int rowCount, long long nowMs);
