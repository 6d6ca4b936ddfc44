// The print dialogue through whole runs on the test console: what each job
// sends, the dialogue's keys, its bottom row in order, and the one status
// query per P. The printer is the tests' port: it keeps what each job sends,
// and its status comes from the test.
#include <gtest/gtest.h>

#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "dos/program_end.h"
#include "support/printing_runs.h"
#include "support/test_support.h"

namespace {

using namespace printing;
using namespace std::string_literals;

// SetUp runs once per test, not per table row, so a test that loops over cases and checks
// Printed() has to reset the printer itself for each case.
class Printing : public ::testing::Test {
 protected:
  void SetUp() override { ResetTestPrinter(); }
  std::string Printed() const { return TestPrinter.Received; }

  IssueDirectory directory;
};

// Works on its own copy of the lines. Then({"one"}, 22) gives 23 entries, "one" and 22 empty ones.
// The count must not be negative, because the cast to size_t would turn it into a huge number.
std::vector<std::string> Then(std::vector<std::string> lines, int emptyLines) {
  lines.insert(lines.end(), static_cast<std::size_t>(emptyLines), "");
  return lines;
}

const std::string FullPageJob = PrintJob(Then(NumberedLineTexts(1, 21), 2));

TEST_F(Printing, EachJobSendsItsLinesAndAFormFeedLine) {
  struct Case {
    const char* name;
    std::string article;
    std::string keys;
    std::string printed;
  };
  const Case cases[] = {
      {"S on a full page: 21 lines, 2 empty, form feed", NumberedLines(30), "PSE*", FullPageJob},
      {"S at the end prompt: the last page, then empty lines up to 23", NumberedLines(25), "CPSE*",
       PrintJob(Then(NumberedLineTexts(22, 25), 19))},
      {"S on an empty last page: 23 empty lines", NumberedLines(21), "CPSE*",
       PrintJob(Then({}, 23))},
      {"F on an empty file: only the form-feed line", "", "PFE*", "\f\r\n"},
      {"F prints the whole file from its first line, whatever the page", NumberedLines(30),
       "CPFE*", PrintJob(NumberedLineTexts(1, 30))},
      {"F cuts a long line at 80 and drops the rest of it",
       std::string(100, 'a') + "\r\nnext\r\n", "PFE*", PrintJob({std::string(80, 'a'), "next"})},
      {"F sends nothing after 1Ah", "one\r\ntwo\x1Athree\r\n", "PFE*", PrintJob({"one", "two"})},
      {"control characters inside a line reach the printer unchanged",
       "tab\there, lone LF\nform feed\f!\r\n", "PFE*",
       PrintJob({"tab\there, lone LF\nform feed\f!"})},
      {"lower-case s", NumberedLines(30), "psE*", FullPageJob},
      {"lower-case f", "one\r\n", "pfE*", PrintJob({"one"})},
      {"Q and q send nothing", NumberedLines(30), "PQpqE*", ""},
      {"other keys at the S/F/Q prompt are ignored", NumberedLines(30), "PxCE \x1b\rSE*",
       FullPageJob},
      {"Del (0, 53h) acts as S", NumberedLines(30), "P\0\x53" "E*"s, FullPageJob},
      {"PgDn (0, 51h) acts as Q", NumberedLines(30), "P\0\x51" "E*"s, ""},
      {"two jobs, one after the other", "one\r\n", "PSPFE*",
       PrintJob(Then({"one"}, 22)) + PrintJob({"one"})},
  };
  for (const Case& c : cases) {
    directory.Write("README.007", c.article);
    // Received gathers all jobs of a run, as the two-job case shows, so it must start empty for
    // each case.
    ResetTestPrinter();
    EXPECT_EQ(RunWithKeys(TypedSlowly(c.keys)), 0) << c.name;
    EXPECT_EQ(Printed(), c.printed) << c.name;
  }
}

// Finds the snapshot taken as a key was read, so it shows the screen before that key took effect.
// The time must match exactly: a key that had to wait before it was read is not found, and the
// exception fails the test. The reference points into TestConsole.KeyReads and must not be used
// once another run changes that list.
const ScreenModel& ScreenAtKeyTypedAt(std::int64_t ms) {
  for (const ScreenSnapshot& read : TestConsole.KeyReads) {
    if (read.AtMs == ms) return read.Model;
  }
  throw std::runtime_error("no key read at " + std::to_string(ms) + " ms");
}

TEST_F(Printing, AfterAWholeFileJobThePagerGoesOnFromItsPage) {
  directory.Write("README.007", NumberedLines(50));
  ASSERT_EQ(RunWithKeys(TypedSlowly("PFCE*")), 0);
  EXPECT_EQ(Printed(), PrintJob(NumberedLineTexts(1, 50)));
  // In "PFCE*" the C has index 2, so it is typed at 7000 + 2 * 2500 = 12000 ms.
  const ScreenModel& beforeNextPage = ScreenAtKeyTypedAt(TypedAt(2));  // the C
  for (int line = 1; line <= 21; ++line) {
    EXPECT_EQ(RowText(beforeNextPage, line + 2), Padded("Line " + std::to_string(line)));
  }
  EXPECT_EQ(RowText(beforeNextPage, 25), Padded(MidFilePrompt, 10));
  const ScreenModel& nextPage = ScreenAtKeyTypedAt(TypedAt(3));  // the E
  for (int line = 22; line <= 42; ++line) {
    EXPECT_EQ(RowText(nextPage, line - 19), Padded("Line " + std::to_string(line)));
  }
}

TEST_F(Printing, DialogueUsesOnlyTheBottomRowInWhiteOnBlue) {
  directory.Write("README.007", NumberedLines(30));
  ASSERT_EQ(RunWithKeys(TypedSlowly("PSE*")), 0);
  const ScreenModel& atPrompt = ScreenAtKeyTypedAt(TypedAt(0));   // the P
  const ScreenModel& inDialogue = ScreenAtKeyTypedAt(TypedAt(1));  // the S
  EXPECT_EQ(RowText(inDialogue, 25), Padded(ChoicePrompt, 10));
  for (int column = 1; column <= 80; ++column) {
    // 1Fh is background 1 (blue) with foreground 15 (white). All 80 cells are checked, so the
    // blanks around the prompt count too.
    EXPECT_EQ(AttributeAt(inDialogue, column, 25), 0x1F) << "column " << column;
  }
  for (int row = 1; row <= 24; ++row) {
    EXPECT_EQ(RowText(inDialogue, row), RowText(atPrompt, row)) << "row " << row;
  }
}

TEST_F(Printing, TheBottomRowShowsTheDialogueInItsOrder) {
  const std::string midFile = Padded(MidFilePrompt, 10);
  const std::string end = Padded(EndPrompt, 18);
  const std::string choice = Padded(ChoicePrompt, 10);
  const std::string notReady = Padded(NotReadyText, 32);
  const std::string sending = Padded(SendingText, 30);
  struct Case {
    const char* name;
    std::string article;
    std::string keys;
    std::uint8_t status;
    std::string rowAtQuery;
    // Entries that must stand back to back in BottomRowHistory. A row shown in between fails the
    // case, which is how the not-ready cases prove that the S/F/Q prompt was never drawn.
    std::vector<std::string> history;
  };
  const Case cases[] = {
      {"full page: status first, then the S/F/Q prompt", NumberedLines(30), "PSE*", Ready,
       midFile, {midFile, choice, sending, midFile}},
      {"full page, not ready: the text for 2000 ms, no S/F/Q prompt", NumberedLines(30), "PSE*",
       NotReady, midFile, {midFile, notReady, "pause 2000", midFile}},
      {"end prompt: the S/F/Q prompt is written before the query", "one\r\n", "PSE*", Ready,
       choice, {end, choice, sending, end}},
      // Written before the query (rowAtQuery), and replaced before the
      // screen is next drawn: the reader sees the not-ready text only.
      {"end prompt, not ready: the S/F/Q prompt at once replaced", "one\r\n", "PSE*", NotReady,
       choice, {end, notReady, "pause 2000", end}},
      {"Q: straight back to the pager's prompt", NumberedLines(30), "PQE*", Ready, midFile,
       {midFile, choice, midFile}},
  };
  for (const Case& c : cases) {
    directory.Write("README.007", c.article);
    TestPrinter.StatusAnswers = {c.status};
    // The printer is not reset in this loop, so the row noted by the preceding case has to be
    // cleared here.
    TestPrinter.BottomRowAtQuery.clear();
    EXPECT_EQ(RunRecordingBottomRow(TypedSlowly(c.keys)), 0) << c.name;
    // Comparing with a one-element list checks the number of queries as well as the row.
    EXPECT_EQ(TestPrinter.BottomRowAtQuery, std::vector<std::string>{c.rowAtQuery}) << c.name;
    EXPECT_TRUE(HoldsInOrder(BottomRowHistory, c.history)) << c.name;
  }
}

// How often the row showed the not-ready text and then paused 2000 ms.
int NotReadyPauses() {
  int count = 0;
  // Written as n + 1 < size() because size() - 1 would wrap round to a huge value on an empty
  // history.
  for (std::size_t n = 0; n + 1 < BottomRowHistory.size(); ++n) {
    if (BottomRowHistory[n] == Padded(NotReadyText, 32) &&
        BottomRowHistory[n + 1] == "pause 2000") {
      ++count;
    }
  }
  return count;
}

TEST_F(Printing, StatusAskedOncePerPAndOnlyBit3StopsDialogue) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> answers;
    std::string keys;
    std::size_t queries;
    int notReadyPauses;
    std::string printed;
  };
  // Bit 3 is 08h: FFh contains it, 21h (bits 5 and 0) does not. An empty answer list leaves the
  // printer ready. In "PPSE*" the first P at 7000 ms starts a pause until 9000 ms, and the second
  // P at 9500 ms asks again. With FFh the S comes after the pause, when the pager is back, and so
  // prints nothing.
  const Case cases[] = {
      {"every P asks, before any key of the dialogue", {}, "PQPQPSE*", 3, 0, FullPageJob},
      {"a printer switched on after Not Ready is used at the next P; keys typed meanwhile wait",
       {NotReady, Ready}, "PPSE*", 2, 1, FullPageJob},
      {"bit 3 with every other bit: not ready", {0xFF}, "PSE*", 1, 1, ""},
      {"time-out and out of paper without bit 3: go on", {0x21}, "PSE*", 1, 0, FullPageJob},
      {"no bit at all: go on", {0x00}, "PSE*", 1, 0, FullPageJob},
  };
  for (const Case& c : cases) {
    directory.Write("README.007", NumberedLines(30));
    ResetTestPrinter();
    TestPrinter.StatusAnswers = c.answers;
    TestPrinter.BottomRowAtQuery.clear();
    EXPECT_EQ(RunRecordingBottomRow(TypedSlowly(c.keys)), 0) << c.name;
    EXPECT_EQ(TestPrinter.BottomRowAtQuery.size(), c.queries) << c.name;
    EXPECT_EQ(NotReadyPauses(), c.notReadyPauses) << c.name;
    EXPECT_EQ(Printed(), c.printed) << c.name;
  }
}

// The name is relative, so this deletes from the current directory.
void RemoveTheArticle() { unlink("README.007"); }

TEST_F(Printing, ArticleGoneAtFIsShownFromColumn57AndScrolls) {
  directory.Write("README.007", NumberedLines(30));
  // The status query comes after the page is drawn and before F is typed, so the file vanishes
  // between being shown and being opened for the job.
  TestPrinter.BeforeStatusAnswer = RemoveTheArticle;
  EXPECT_EQ(RunRecordingBottomRow(TypedSlowly("PF")), 0);
  EXPECT_EQ(Printed(), "") << "nothing sent";
  // The report starts right after "Sending File to Printer... " (column 57):
  // its first piece fills the row, the wrap scrolls it away, and the line end
  // scrolls away the rest. The job's text was drawn before the file was
  // opened, and the run ends before the screen is drawn again.
  EXPECT_EQ(BottomRowHistory.back(), Padded(SendingText, 30));
  // The message is kept whole here, although scrolling has already cleared it from the screen.
  EXPECT_STREQ(LastMessage(), "Invalid or Missing File README.007...");
  EXPECT_EQ(RowText(Screen, 25), Padded(""));
  EXPECT_TRUE(Screen.CursorVisible);
  EXPECT_EQ(Screen.CursorColumn, 1);
  EXPECT_EQ(Screen.CursorRow, 25);
  EXPECT_EQ(RowText(Screen, 23), Padded("Line 21")) << "the page stays";
}

}  // namespace
