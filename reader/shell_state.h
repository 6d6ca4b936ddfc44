// The program-wide state of the reader, read and written by all its screens:
// one instance for the whole run, every member empty or zero at start.
#pragma once

#include <cstdint>

#include "dos/line_reader.h"
#include "dos/text.h"

constexpr int PageBufferSlots = 23;

struct ShellStateRecord {
  Text<13> CurrentFile;
  std::int16_t ColorIndex = 0;
  std::int16_t LineCount = 0;
  std::int16_t ViewPage = 0;  // the page of CurrentFile the pager shows, from 1
  TextFile PrintHandle;
  TextFile ViewHandle;
  Text<80> LineText;
  std::uint8_t LastKey = 0;
  Text<80> PageBuffer[PageBufferSlots];
  std::uint8_t PrinterState = 0;
};

extern ShellStateRecord ShellState;

// Puts every member back to its start value (a fresh run; tests use it too).
void ResetShellState();
