// The issue's files in a folder, found whatever the case of their names, and
// read exactly as written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "support/test_support.h"
#include "terminal/issue/issue_folder.h"

namespace {

TEST(IssueFolder, FindsEachNameByTheCaseRule) {
  struct {
    const char* name;
    std::vector<std::pair<const char*, const char*>> files;  // name, contents
    const char* read;  // what README.007 reads as; null: it does not open
  } cases[] = {
      {"exact case", {{"README.007", "exact"}}, "exact"},
      {"lower case", {{"readme.007", "lower"}}, "lower"},
      {"mixed case", {{"ReadMe.007", "mixed"}}, "mixed"},
      {"exact wins over the others", {{"readme.007", "l"}, {"README.007", "e"}, {"Readme.007", "m"}}, "e"},
      {"first in byte order without exact",
       {{"readme.007", "l"}, {"rEADME.007", "r"}, {"ReadMe.007", "m"}}, "m"},
      {"no name alike", {{"README.00", "x"}, {"README.0071", "y"}}, nullptr},
  };
  for (const auto& c : cases) {
    IssueDirectory directory;
    for (const auto& [name, contents] : c.files) directory.Write(name, contents);
    auto read = ReadIssueFileThrough("README.007");
    if (c.read == nullptr) {
      EXPECT_FALSE(read.has_value()) << c.name;
    } else {
      EXPECT_EQ(read.value_or("(does not open)"), c.read) << c.name;
    }
  }
}

// Nothing but a regular file (or a link to one) opens, a FIFO does not hang
// the open, and no name reaches into a folder below.
TEST(IssueFolder, OpensNothingButRegularFiles) {
  IssueDirectory directory;
  ASSERT_EQ(std::system("mkfifo FILE1.007 && ln -s /dev/null FILE2.007 && mkdir sub && "
                        "echo x > sub/FILE3.007 && mkdir FILE4.007 && echo linked > target && "
                        "ln -s target FILE5.007"), 0);
  for (const char* name : {"FILE1.007", "FILE2.007", "FILE3.007", "FILE4.007", "sub/FILE3.007"}) {
    EXPECT_FALSE(ReadIssueFileThrough(name).has_value()) << name;
  }
  EXPECT_EQ(ReadIssueFileThrough("FILE5.007").value_or("(does not open)"), "linked\n");
}

}  // namespace
