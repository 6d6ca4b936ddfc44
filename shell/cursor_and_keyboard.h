// The cursor's shape and the discarding of typed-ahead keys, used by every
// screen of the reader.
#pragma once

void CursorOff();
void CursorOn();
// Reads and drops every waiting key; LastKey keeps the last one dropped.
void FlushKeyboard();
