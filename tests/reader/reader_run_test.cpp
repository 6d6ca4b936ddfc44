// Whole runs of the reader through the test console: the order of the
// stages, the shut-down, and the ways a run can end early.
#include <gtest/gtest.h>

#include "dos/program_end.h"
#include "support/test_support.h"

namespace {

constexpr std::int64_t AfterTitle = 6000;  // the title's pauses take 5000 ms

class ReaderRun : public ::testing::Test {
 protected:
  void SetUp() override { ResetTestPrinter(); }
  IssueDirectory directory;
};

TEST_F(ReaderRun, EndsBlankAndBlackCursorShownNoKeysLeft) {
  directory.Write("README.007", NumberedLines(30));
  // E leaves the editorial at once; * ends the menu; the keys typed after it
  // are discarded by the shut-down.
  std::vector<ScriptedKey> keys = {{AfterTitle, 'E'}, {AfterTitle + 100, '*'},
                                   {AfterTitle + 100, 'x'}, {AfterTitle + 100, 'y'}};
  ASSERT_EQ(RunWithKeys(keys), 0);
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(RowText(Screen, row), std::string(80, ' ')) << "row " << row;
    for (int column = 1; column <= 80; ++column) {
      // The mask keeps the background and the blink bit. The foreground is left out because a
      // blank cell does not show it.
      ASSERT_EQ(AttributeAt(Screen, column, row) & 0xF0, 0) << column << "," << row;
    }
  }
  EXPECT_TRUE(Screen.CursorVisible);
  EXPECT_EQ(Screen.CursorColumn, 1);
  EXPECT_EQ(Screen.CursorRow, 1);
  // Full room means an empty queue. Together with the next check it shows that x and y were
  // delivered and then thrown away, not left unread in the script.
  EXPECT_EQ(KeyQueueRoom(), KeyQueueCapacity) << "no key left waiting";
  EXPECT_EQ(TestConsole.NextKey, keys.size()) << "every key was taken";
  EXPECT_FALSE(TestConsole.ScriptRanOut);
  EXPECT_EQ(std::string(LastMessage()), "");
}

TEST_F(ReaderRun, TheCursorStaysHiddenWhileTheStagesRun) {
  directory.Write("README.007", NumberedLines(30));
  ASSERT_EQ(RunWithKeys({{AfterTitle, 'E'}, {AfterTitle + 100, '*'}}), 0);
  // Without this the loop below would pass even if no key had been read.
  ASSERT_FALSE(TestConsole.KeyReads.empty());
  for (const auto& read : TestConsole.KeyReads) EXPECT_FALSE(read.Model.CursorVisible);
}

// No article is written here, so the run stops at the editorial. It still ends with code 0 and a
// visible cursor, unlike an end by the Break key.
TEST_F(ReaderRun, WithoutTheEditorialTheMenuNeverShows) {
  EXPECT_EQ(RunWithKeys({{AfterTitle, 'E'}}), 0);
  // The 35 characters reach as far as the first dot after the file name; LastMessage below checks
  // the complete text.
  EXPECT_EQ(RowText(Screen, 2).substr(0, 35), "Invalid or Missing File README.007.");
  EXPECT_TRUE(Screen.CursorVisible);
  EXPECT_TRUE(TestConsole.KeyReads.empty()) << "no key read: the menu never came";
  EXPECT_EQ(std::string(LastMessage()), "Invalid or Missing File README.007...");
}

// The true in a scripted key marks the Break key. At 2500 ms it falls inside the third pause (2000
// to 3000 ms), so a pause has to notice it as well as a key read.
TEST_F(ReaderRun, TheBreakKeyEndsAnyStageWith255) {
  directory.Write("README.007", NumberedLines(30));
  struct Case {
    const char* name;
    std::vector<ScriptedKey> keys;
  } cases[] = {
      {"during the title's pauses", {{2500, 0, true}}},
      {"at the title's prompt", {{AfterTitle, 0, true}}},
      {"in the editorial", {{AfterTitle, 'C'}, {AfterTitle + 100, 0, true}}},
      {"at the menu", {{AfterTitle, 'E'}, {AfterTitle + 100, 0, true}}},
  };
  for (auto& c : cases) {
    EXPECT_EQ(RunWithKeys(c.keys), 255) << c.name;
    // This end leaves the cursor as the stages had it and does not go through the shut-down that
    // shows it again.
    EXPECT_FALSE(Screen.CursorVisible) << c.name << ": the cursor stays hidden";
    EXPECT_EQ(std::string(LastMessage()), "^C") << c.name;
  }
}

}  // namespace
