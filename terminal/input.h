// The terminal's input: raw bytes from standard input, decoded into DOS key
// codes, and the signals that came in, taken for the console backend to act
// on. Waiting never spins: it blocks in poll until input, a signal or a
// deadline.
#pragma once

#include "terminal/signals.h"

// Forgets any bytes kept from an earlier run, and reads the Esc delay
// (terminal/escape_delay.h) from ESCDELAY.
void ResetTerminalInput();

// Waits until there is input or a signal, or until the monotonic time
// untilUs (-1: no limit, 0: not at all, NowUs's clock), queues the keys that
// came, and answers the signals that came in.
SignalEvents ServeTerminalInput(long long untilUs);
