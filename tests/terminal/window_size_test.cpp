// The terminal's window size: the notice says what to do in one line that
// fits, a terminal smaller than 80x25 is asked for room once, and the
// original size is asked back only where the terminal answered the request.
#include <gtest/gtest.h>

#include <string>

#include "terminal/window_size.h"

namespace {

std::string Notice(int columns, bool utf8 = true) {
  char text[96];
  return std::string(text, SizeNoticeText(text, sizeof text, columns, 20, utf8));
}

std::size_t Width(const std::string& text) {
  std::size_t width = 0;
  for (char byte : text) width += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
  return width;
}

struct NoticeCase {
  int Columns;
  const char* Text;
};

TEST(SizeNotice, TheLongestFormThatFitsTheLine) {
  constexpr NoticeCase Cases[] = {
      {79, "Enlarge this terminal to 80\u00D725 or more to read ZOP (it is 79\u00D720)."},
      {65, "Enlarge this terminal to 80\u00D725 or more to read ZOP (it is 65\u00D720)."},
      {64, "Enlarge the terminal to 80\u00D725 (now 64\u00D720)"},
      {40, "Enlarge to 80\u00D725 (40\u00D720)"},
      {20, "Enlarge to 80\u00D725"},
      {10, "80\u00D725"},
      {3, "80\u00D7"},
  };
  for (const NoticeCase& notice : Cases) {
    EXPECT_EQ(Notice(notice.Columns), notice.Text) << notice.Columns << " columns";
    EXPECT_LE(Width(Notice(notice.Columns)), static_cast<std::size_t>(notice.Columns));
  }
  EXPECT_EQ(Notice(64, false), "Enlarge the terminal to 80x25 (now 64x20)");
}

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
