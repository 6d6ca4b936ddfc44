// How long the keyboard waits for the rest of an escape sequence: the bytes
// of one key can arrive apart over a slow link, and a lone Esc is told from
// the start of a sequence only by the time that passes without another byte.
// ESCDELAY sets it in milliseconds, as it does for curses programs.
#pragma once

// Long enough for a slow or lossy link, as curses chooses.
constexpr int DefaultEscapeDelayMs = 1000;

// A longer wait counts as this one: a minute.
constexpr int LongestEscapeDelayMs = 60'000;

// The delay that ESCDELAY's value sets (null: unset). A whole number of
// milliseconds, in decimal digits alone, counts; above LongestEscapeDelayMs
// it is LongestEscapeDelayMs. Anything else (empty, a sign, a blank, a unit,
// a fraction) leaves DefaultEscapeDelayMs.
int EscapeDelayMs(const char* setting);
