// The discarding of typed-ahead keys, used by every screen of the reader.
#pragma once

// Reads and drops every waiting key; LastKey keeps the last one dropped.
void FlushKeyboard();
