// The monotonic clock that the terminal's waits count on. Async-signal-safe.
#pragma once

#include <ctime>

inline long long NowUs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

inline long long NowMs() { return NowUs() / 1000; }
