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

// What is refused by its exact name stays refused: a name in another case
// is not tried in its place. Nothing but a regular file opens, and a FIFO
// does not hang the open.
TEST(IssueFolder, RefusesWhatIsNoRegularFileInAnyCase) {
  IssueDirectory directory;
  ASSERT_EQ(std::system("mkdir README.007 && echo other > readme.007 && mkfifo file1.007 && "
                        "ln -s /dev/null file2.007 && mkdir sub && echo x > sub/FILE3.007 && "
                        "ln -s missing FILE4.007 && echo lower > file4.007"), 0);
  for (const char* name : {"README.007", "FILE1.007", "FILE2.007", "FILE3.007", "FILE4.007",
                           "sub/FILE3.007"}) {
    EXPECT_FALSE(ReadIssueFileThrough(name).has_value()) << name;
  }
}

}  // namespace
