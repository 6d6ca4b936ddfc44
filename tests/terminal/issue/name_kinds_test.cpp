// One rule for a name that is no regular file, in a folder and in an
// archive alike: README.007 as a folder, a FIFO, a dangling link or a loop
// of links beside a regular readme.007 is no file, as DOS would see it, so
// readme.007 is read.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "support/test_archives.h"
#include "support/test_support.h"
#include "terminal/issue/issue_archive.h"

namespace {

const std::string Editorial = "The editorial, in lower case.\r\n";

struct KindCase {
  const char* Name;
  const char* Folder;    // shell commands that put README.007 in the folder
  ArchiveEntry InArchive;  // README.007 as an archive holds it
  bool InZip;            // a kind a ZIP can hold too
};

void PrintTo(const KindCase& c, std::ostream* out) { *out << c.Name; }

const KindCase KindCases[] = {
    {"folder", "mkdir README.007", {"README.007", "", ArchiveEntry::Folder}, true},
    {"fifo", "mkfifo README.007", {"README.007", "", ArchiveEntry::Fifo}, false},
    {"dangling_link", "ln -s missing README.007", {"README.007", "missing", ArchiveEntry::SymbolicLink}, true},
    {"loop_of_links", "ln -s README.007 README.007", {"README.007", "README.007", ArchiveEntry::SymbolicLink},
     true},
};

class NameKind : public ::testing::TestWithParam<KindCase> {};

TEST_P(NameKind, GivesWayToTheNameInAnotherCaseInAFolder) {
  IssueDirectory directory;
  directory.Write("readme.007", Editorial);
  ASSERT_EQ(std::system(GetParam().Folder), 0);
  EXPECT_EQ(ReadIssueFileThrough("README.007").value_or("(does not open)"), Editorial);
}

TEST_P(NameKind, GivesWayToTheNameInAnotherCaseInAnArchive) {
  for (const ArchiveForm& form : IssueArchiveForms) {
    bool zip = std::string(form.Format) == "zip";
    if ((zip && !GetParam().InZip) || std::string(form.Format) == "7zip") continue;
    IssueDirectory directory;
    std::string path = directory.Path("issue.archive");
    // README.007 in a folder too: the top level holds the issue only if
    // readme.007 counts there.
    WriteArchive(path, form, {GetParam().InArchive, {"readme.007", Editorial}, {"sub/README.007", "x"}});
    int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(descriptor, 0);
    ArchiveRefusal refusal;
    ASSERT_TRUE(OpenIssueArchive(descriptor, refusal)) << form.Name << ": " << refusal.Detail;
    InstallIssueFiles(IssueArchiveFiles);
    EXPECT_EQ(ReadIssueFileThrough("README.007").value_or("(does not open)"), Editorial) << form.Name;
    CloseIssueArchive();
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, NameKind, ::testing::ValuesIn(KindCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
