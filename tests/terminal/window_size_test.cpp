// The terminal's window size: a terminal smaller than 80x25 is asked for
// room once, and the original size is asked back only where the terminal
// answered the request.
#include <gtest/gtest.h>

#include <string>

#include "terminal/window_size.h"

namespace {

TerminalDescription Ansi() {
  TerminalDescription terminal = {};
  terminal.MoveTo = "\033[%i%p1%d;%p2%dH";
  return terminal;
}

std::string TakenRequest(long long nowMs = 0) {
  char bytes[32];
  return std::string(bytes, TakeSizeRequest(bytes, sizeof bytes, nowMs));
}

struct RequestCase {
  int Columns, Rows;
  const char* Request;  // "" for none
};

TEST(SizeRequest, OnlySmallerThan80x25IsAskedNoSideShrinks) {
  constexpr RequestCase Cases[] = {
      {80, 25, ""},
      {120, 40, ""},
      {80, 24, "\033[8;25;80t"},
      {60, 20, "\033[8;25;80t"},
      {120, 24, "\033[8;25;120t"},
      {60, 30, "\033[8;30;80t"},
  };
  for (const RequestCase& size : Cases) {
    StartSizeRequest(Ansi(), size.Columns, size.Rows);
    EXPECT_EQ(TakenRequest(), size.Request) << size.Columns << "x" << size.Rows;
    EXPECT_EQ(TakenRequest(), "") << "sent twice at " << size.Columns << "x" << size.Rows;
  }
}

TEST(SizeRequest, NotSentWithoutAnsiControlSequences) {
  TerminalDescription vt52 = {};
  vt52.MoveTo = "\033Y%p1%' '%+%c%p2%' '%+%c";
  StartSizeRequest(vt52, 60, 20);
  EXPECT_EQ(TakenRequest(), "");
}

struct AnswerCase {
  const char* Name;
  int Columns, Rows;
  long long AtMs;  // after the request
  bool Due;
};

TEST(SizeRestore, DueOnlyWhenTheRequestWasAnsweredAtOnce) {
  constexpr AnswerCase Cases[] = {
      {"the size asked for, at once", 80, 25, 30, true},
      {"the size asked for, at the time limit", 80, 25, SizeAnswerMs, true},
      {"the size asked for, later: the reader's doing", 80, 25, SizeAnswerMs + 1, false},
      {"another size", 100, 30, 30, false},
      {"a part of the size asked for", 80, 24, 30, false},
  };
  for (const AnswerCase& answer : Cases) {
    StartSizeRequest(Ansi(), 60, 20);
    TakenRequest(1000);
    SizeRestore restore = SizeSeen(answer.Columns, answer.Rows, 1000 + answer.AtMs);
    EXPECT_EQ(restore.Due, answer.Due) << answer.Name;
    if (!restore.Due) continue;
    EXPECT_EQ(std::string(restore.Bytes, restore.Count), "\033[8;20;60t") << answer.Name;
    EXPECT_EQ(restore.AskedColumns, 80);
    EXPECT_EQ(restore.AskedRows, 25);
  }
}

TEST(SizeRestore, TheFirstChangeOfSizeDecides) {
  StartSizeRequest(Ansi(), 60, 20);
  TakenRequest(0);
  EXPECT_FALSE(SizeSeen(60, 20, 10).Due);  // no change yet: still waiting for the answer
  EXPECT_FALSE(SizeSeen(70, 20, 20).Due);  // the reader's own change
  EXPECT_FALSE(SizeSeen(80, 25, 30).Due);
}

TEST(SizeRestore, NothingDueWithoutARequest) {
  StartSizeRequest(Ansi(), 80, 25);
  EXPECT_FALSE(SizeSeen(60, 20, 10).Due);
  StartSizeRequest(Ansi(), 60, 20);  // asked for, but the request not sent yet
  EXPECT_FALSE(SizeSeen(80, 25, 10).Due);
}

}  // namespace
