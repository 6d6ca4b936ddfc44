#include "dos/pause_clock.h"

namespace {

// How soon after the last deadline a pause still counts as the next of a
// sequence.
constexpr long long PauseChainUs = 50'000;
long long LastPauseDeadlineUs = 0;

}  // namespace

long long PauseDeadlineUs(long long nowUs, int milliseconds) {
  long long startUs = nowUs;
  if (startUs - LastPauseDeadlineUs < PauseChainUs) startUs = LastPauseDeadlineUs;
  LastPauseDeadlineUs = startUs + static_cast<long long>(milliseconds) * 1000;
  return LastPauseDeadlineUs;
}
