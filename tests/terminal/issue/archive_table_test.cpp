// The archives of tests/support/archive_table.tsv, which the page's reader
// is held to as well (tests/web): each is made by make_archive_table.py and
// read or refused as the table says, so that both readers agree.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "terminal/issue/issue_archive.h"

namespace {

struct TableRow {
  std::string File;
  std::string Outcome;  // "refused KIND" or "reads TEXT"
};

// GoogleTest finds this by argument-dependent lookup and prints the file name for a row instead of
// dumping its bytes.
void PrintTo(const TableRow& row, std::ostream* out) { *out << row.File; }

std::vector<TableRow> TableRows() {
  std::ifstream table(ZOP_SOURCE_DIR "/tests/support/archive_table.tsv");
  std::vector<TableRow> rows;
  for (std::string line; std::getline(table, line);) {
    if (line.empty() || line[0] == '#') continue;
    // The outcome is the second column: in "a.zip", tab, "reads X", tab, "note" the tabs stand at
    // 5 and 13, so 7 characters are taken from 6. Without a second tab the length is huge and
    // substr stops at the line's end.
    std::size_t file = line.find('\t'), outcome = line.find('\t', file + 1);
    rows.push_back({line.substr(0, file), line.substr(file + 1, outcome - file - 1)});
  }
  return rows;
}

const struct {
  const char* Kind;
  ArchiveProblem Problem;
} Kinds[] = {
    {"damaged", ArchiveProblem::Damaged},
    {"not-read", ArchiveProblem::NotRead},
    {"not-an-archive", ArchiveProblem::NotAnArchive},
    {"too-many-entries", ArchiveProblem::TooManyEntries},
    {"entry-too-large", ArchiveProblem::EntryTooLarge},
};

std::string KindOf(ArchiveProblem problem) {
  for (const auto& kind : Kinds) {
    if (kind.Problem == problem) return kind.Kind;
  }
  // A problem that Kinds does not list keeps its number, so a failed comparison shows which one
  // came back.
  return "another problem, " + std::to_string(static_cast<int>(problem));
}

std::string FirstLine(const std::string& text) { return text.substr(0, text.find("\r\n")); }

class ArchiveTable : public ::testing::TestWithParam<TableRow> {};

TEST_P(ArchiveTable, ReadsOrRefusesAsTheTableSays) {
  const TableRow& row = GetParam();
  IssueDirectory directory;
  std::string make = "python3 " ZOP_SOURCE_DIR "/tests/support/make_archive_table.py " ZOP_SOURCE_DIR "/issue '" +
                     directory.Root() + "' '" + row.File + "'";
  ASSERT_EQ(std::system(make.c_str()), 0) << make;
  int descriptor = open(directory.Path(row.File).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(descriptor, 0);
  ArchiveRefusal refusal;
  bool opened = OpenIssueArchive(descriptor, refusal);
  // Worked out before opened is looked at; an archive that opens replaces it below.
  std::string outcome = "refused " + KindOf(refusal.Problem);
  if (opened) {
    // Takes the place of the folder's files that IssueDirectory installed, so the read below goes
    // through the archive.
    InstallIssueFiles(IssueArchiveFiles);
    outcome = "reads " + FirstLine(ReadIssueFileThrough("README.007").value_or("(does not open)"));
    CloseIssueArchive();
  }
  EXPECT_EQ(outcome, row.Outcome) << refusal.Detail;
}

// Test names may hold only letters, digits and underscores, so "a-b.zip" becomes "a_b_zip". They
// must also be unique, so two files of the table may not differ in punctuation alone.
INSTANTIATE_TEST_SUITE_P(Rows, ArchiveTable, ::testing::ValuesIn(TableRows()), [](const auto& info) {
  std::string name = info.param.File;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
});

}  // namespace
