// How a run ends: EndProgram comes back to the innermost CallUntilEnd with
// its exit code, whatever lies between, and nowhere else.
#include <gtest/gtest.h>

#include <csignal>

#include "dos/program_end.h"

namespace {

void Returns() {}
void EndsWithZero() { EndProgram(0); }
void EndsWith255() { EndProgram(255); }

// Calls itself down to depth 10 and ends the run there, with that depth.
void Descend(int depth) {
  if (depth == 10) EndProgram(depth);
  if (depth < 10) Descend(depth + 1);
}
void EndsDeepDown() { Descend(1); }

TEST(CallUntilEnd, AnswersExitCodeOrThatTheRoutineReturned) {
  const struct {
    const char* name;
    void (*routine)();
    int answer;
  } cases[] = {
      {"a routine that returns", Returns, RoutineReturned},
      {"an end with exit code 0, told apart from a return", EndsWithZero, 0},
      {"an end with exit code 255", EndsWith255, 255},
      {"an end ten calls down", EndsDeepDown, 10},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CallUntilEnd(c.routine), c.answer) << c.name;
  }
}

int InnerAnswer = 0;

void EndsAfterAnInnerRunEnded() {
  InnerAnswer = CallUntilEnd(EndsWith255);
  EndProgram(7);
}

TEST(CallUntilEnd, AnEndComesBackToTheInnermostCallOnly) {
  EXPECT_EQ(CallUntilEnd(EndsAfterAnInnerRunEnded), 7);
  EXPECT_EQ(InnerAnswer, 255);
}

TEST(CallUntilEndDeathTest, AnEndOutsideAnyRunAborts) {
  EXPECT_EXIT(EndProgram(3), testing::KilledBySignal(SIGABRT), "");
  // A call that came back leaves no place to jump to behind it.
  ASSERT_EQ(CallUntilEnd(Returns), RoutineReturned);
  EXPECT_EXIT(EndProgram(3), testing::KilledBySignal(SIGABRT), "");
}

}  // namespace
