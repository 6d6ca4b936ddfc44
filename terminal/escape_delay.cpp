#include "terminal/escape_delay.h"

int EscapeDelayMs(const char* setting) {
  if (setting == nullptr || setting[0] == '\0') return DefaultEscapeDelayMs;
  int delay = 0;
  for (const char* digit = setting; *digit != '\0'; ++digit) {
    if (*digit < '0' || *digit > '9') return DefaultEscapeDelayMs;
    // Held at the longest, so that no count of digits overflows.
    delay = delay * 10 + (*digit - '0');
    if (delay > LongestEscapeDelayMs) delay = LongestEscapeDelayMs + 1;
  }
  return delay > LongestEscapeDelayMs ? LongestEscapeDelayMs : delay;
}
