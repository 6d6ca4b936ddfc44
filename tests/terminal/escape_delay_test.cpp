// ESCDELAY read as curses reads it: whole milliseconds, a minute at most;
// any other value leaves the default, long enough for a slow link.
#include <gtest/gtest.h>

#include "terminal/escape_delay.h"

namespace {

TEST(EscapeDelay, EscdelaySetsMillisecondsBadValuesLeaveTheDefault) {
  struct Case {
    const char* Setting;
    int DelayMs;
  };
  constexpr Case Cases[] = {
      {nullptr, 1000},
      {"", 1000},
      {"0", 0},
      {"25", 25},
      {"0300", 300},
      {"60000", 60000},
      {"60001", 60000},
      {"99999999999999999999999999", 60000},  // no overflow
      {"-5", 1000},
      {"+5", 1000},
      {" 5", 1000},
      {"5 ", 1000},
      {"10ms", 1000},
      {"2.5", 1000},
      {"abc", 1000},
      {"99999999999999999999x", 1000},  // digits alone, however many came first
  };
  for (const Case& test : Cases) {
    EXPECT_EQ(EscapeDelayMs(test.Setting), test.DelayMs) << "ESCDELAY=" << (test.Setting ? test.Setting : "(unset)");
  }
}

}  // namespace
