// The escape sequences the terminal sends for special keys, each with the
// key it stands for: a fixed table, filled from the terminal's own key
// strings and then the common xterm forms.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dos/key_scan_codes.h"

constexpr std::size_t MaxKeySequenceLength = 16;
constexpr std::size_t KeySequenceCapacity = 400;

// Empties the table.
void StartKeyTable();

// Adds one escape sequence (it must begin with ESC); a sequence already in
// the table keeps its first meaning, and one that is too long, or a full
// table, adds nothing.
void AddKeySequence(const char* sequence, DosKey key);

// Adds the forms xterm and its kin send, which every terminal is taken to
// understand: CSI and SS3 letters, CSI n ~, their modifier forms, CSI Z and
// the application keypad.
void AddCommonKeySequences();

struct KeyMatch {
  std::size_t Length;  // of the longest sequence the bytes begin with, or 0
  DosKey Key;
  bool Pending;  // the bytes are all the start of a longer sequence
};

KeyMatch MatchKeySequence(const std::uint8_t* bytes, std::size_t count);
