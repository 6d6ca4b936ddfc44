// The rule that times the console's pauses, for every realisation's clock.
#pragma once

// The moment, in microseconds of the caller's monotonic clock, at which a
// pause of the milliseconds given that starts at nowUs is over. A pause that
// starts right after the one before it goes on from that one's deadline, so
// that a sequence of pauses (the title's) lasts their sum and the drawing
// between them does not add up to drift.
long long PauseDeadlineUs(long long nowUs, int milliseconds);
