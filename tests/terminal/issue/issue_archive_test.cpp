// The issue's files in an archive: each form, at the top or in a folder, read
// byte for byte as the files themselves; every bad archive refused before
// the run, with nothing written; damage found only later is an error of the
// read.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dos/console.h"
#include "dos/issue_files.h"
#include "support/test_archives.h"
#include "support/test_support.h"
#include "terminal/issue/issue_archive.h"
#include "reader/reader_run.h"
#include "terminal/printer/printer_device.h"
#include "dos/program_end.h"

namespace {

const auto& IssueNames = IssueFileNames;

std::string SampleFile(const char* name) {
  return ReadWholeFile(std::string(ZOP_SOURCE_DIR "/issue/") + name);
}

// Opens the archive at path as the issue; the refusal is left in refusal.
bool OpenArchive(const std::string& path, ArchiveRefusal& refusal) {
  int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) throw std::runtime_error("cannot open " + path);
  if (!OpenIssueArchive(descriptor, refusal)) return false;
  InstallIssueFiles(IssueArchiveFiles);
  return true;
}

// The names in the scratch folder, to show that nothing was written there.
std::string Listing(const IssueDirectory& directory) {
  std::string command = "cd '" + directory.Root() + "' && ls -A";
  std::string listing;
  if (std::FILE* pipe = popen(command.c_str(), "r")) {
    char block[256];
    for (std::size_t count; (count = std::fread(block, 1, sizeof block, pipe)) > 0;) {
      listing.append(block, count);
    }
    pclose(pipe);
  }
  return listing;
}

struct Placement {
  const char* name;
  const char* folder;
  bool lowerCase;
};
constexpr Placement Placements[] = {
    {"at the top", "", false},
    {"in a folder, lower case", "zop7/", true},
    {"two folders deep", "issues/zop7/", false},
};

TEST(IssueArchive, EachFormReadsEveryFileAsTheFolderHoldsIt) {
  for (const auto& form : IssueArchiveForms) {
    for (const auto& place : Placements) {
      IssueDirectory directory;
      std::string path = directory.Path("issue.archive");
      auto entries = SampleIssueEntries(place.folder, place.lowerCase);
      // The top level wins over another folder with README.007; a folder
      // holds the issue only where it is the one with README.007.
      if (place.folder[0] == '\0') entries.push_back({"other/README.007", "not the issue's"});
      if (place.folder[0] != '\0') entries.push_back({"ZOP.EXE", "at the top, not the issue"});
      WriteArchive(path, form, entries);
      ArchiveRefusal refusal;
      ASSERT_TRUE(OpenArchive(path, refusal))
          << form.Name << ", " << place.name << ": refused, " << static_cast<int>(refusal.Problem)
          << " " << refusal.Detail;
      for (const char* name : IssueNames) {
        EXPECT_EQ(ReadIssueFileThrough(name).value_or("(does not open)"), SampleFile(name))
            << form.Name << ", " << place.name << ": " << name;
      }
      EXPECT_FALSE(ReadIssueFileThrough("ZOP.EXE").has_value() && place.folder[0] != '\0')
          << form.Name << ": a file outside the issue's folder opens";
    }
  }
}

// In an archive as in a folder: the exact name wins, else the first in byte
// order; folders and links never count as files.
TEST(IssueArchive, NamesFollowTheCaseRule) {
  IssueDirectory directory;
  std::string path = directory.Path("issue.zip");
  WriteArchive(path, IssueArchiveForms[0],
               {{"README.007", "editorial"},
                {"file1.007", "lower"}, {"File1.007", "mixed"},
                {"file2.007", "lower"}, {"FILE2.007", "exact"},
                {"FILE3.007", "", ArchiveEntry::Folder},
                {"FILE4.007", "README.007", ArchiveEntry::SymbolicLink}});
  ArchiveRefusal refusal;
  ASSERT_TRUE(OpenArchive(path, refusal));
  EXPECT_EQ(ReadIssueFileThrough("FILE1.007").value_or("-"), "mixed");
  EXPECT_EQ(ReadIssueFileThrough("FILE2.007").value_or("-"), "exact");
  EXPECT_FALSE(ReadIssueFileThrough("FILE3.007").has_value());
  EXPECT_FALSE(ReadIssueFileThrough("FILE4.007").has_value());
}

TEST(IssueArchive, BadArchivesAreRefusedWithNothingWritten) {
  const std::string editorial = SampleFile("README.007");
  const ArchiveForm& zip = IssueArchiveForms[0];
  const ArchiveForm& tarGz = IssueArchiveForms[4];
  struct Case {
    const char* name;
    ArchiveProblem problem;
    const char* entry;  // the entry the refusal names, or ""
  };
  // Each case makes path its own way.
  auto make = [&](const std::string& caseName, const std::string& path) {
    if (caseName == "text file") {
      FILE* out = std::fopen(path.c_str(), "wb");
      std::fputs("Plain text, no archive.\r\n", out);
      std::fclose(out);
    } else if (caseName == "empty file") {
      std::fclose(std::fopen(path.c_str(), "wb"));
    } else if (caseName == "truncated tar.gz" || caseName == "truncated zip") {
      std::string whole = path + ".whole";
      WriteArchive(whole, caseName == "truncated zip" ? zip : tarGz,
                   {{"README.007", editorial + editorial + editorial}});
      std::string bytes = ReadWholeFile(whole);
      FILE* out = std::fopen(path.c_str(), "wb");
      std::fwrite(bytes.data(), 1, bytes.size() / 2, out);
      std::fclose(out);
      std::remove(whole.c_str());
    } else if (caseName == "damaged deflate data") {
      WriteArchive(path, zip, {{"README.007", editorial}});
      std::string bytes = ReadWholeFile(path);
      for (std::size_t at = 60; at < 260; ++at) bytes[at] = static_cast<char>(bytes[at] ^ 0x5A);
      FILE* out = std::fopen(path.c_str(), "wb");
      std::fwrite(bytes.data(), 1, bytes.size(), out);
      std::fclose(out);
    } else if (caseName == "encrypted entry") {
      WriteArchive(path, zip, {{"README.007", editorial}}, "secret");
    } else if (caseName == "no README.007") {
      WriteArchive(path, zip, {{"FILE1.007", editorial}, {"zop7/README.TXT", "x"}});
    } else if (caseName == "README.007 in two folders") {
      WriteArchive(path, zip, {{"a/README.007", "a"}, {"b/readme.007", "b"}});
    } else if (caseName == "name with ..") {
      WriteArchive(path, tarGz, {{"README.007", editorial}, {"zop7/../../evil", "x"}});
    } else if (caseName == "absolute name") {
      WriteArchive(path, tarGz, {{"/etc/evil", "x"}, {"README.007", editorial}});
    } else if (caseName == "DOS absolute name") {
      WriteArchive(path, zip, {{"README.007", editorial}, {"C:\\EVIL.BAT", "x"}});
    } else if (caseName == "entry over the limit") {
      WriteArchive(path, tarGz, {{"README.007", editorial},
                                 {"ZEROS.BIN", std::string(ArchiveEntryLimit + 1, '\0')}});
    }
  };
  const Case cases[] = {
      {"text file", ArchiveProblem::NotAnArchive, ""},
      {"empty file", ArchiveProblem::NotAnArchive, ""},
      {"truncated tar.gz", ArchiveProblem::Damaged, ""},
      {"truncated zip", ArchiveProblem::Damaged, ""},  // no end record: refused before its data
      {"damaged deflate data", ArchiveProblem::Damaged, "README.007"},
      {"encrypted entry", ArchiveProblem::EncryptedEntry, "README.007"},
      {"no README.007", ArchiveProblem::NoEditorial, ""},
      {"README.007 in two folders", ArchiveProblem::SeveralEditorials, ""},
      {"name with ..", ArchiveProblem::UnsafeName, "zop7/../../evil"},
      {"absolute name", ArchiveProblem::UnsafeName, "/etc/evil"},
      {"DOS absolute name", ArchiveProblem::UnsafeName, "C:/EVIL.BAT"},  // as libarchive gives it
      {"entry over the limit", ArchiveProblem::EntryTooLarge, "ZEROS.BIN"},
  };
  for (const auto& c : cases) {
    IssueDirectory directory;
    std::string path = directory.Path("issue.archive");
    make(c.name, path);
    std::string before = Listing(directory);
    ArchiveRefusal refusal;
    EXPECT_FALSE(OpenArchive(path, refusal)) << c.name;
    EXPECT_EQ(static_cast<int>(refusal.Problem), static_cast<int>(c.problem))
        << c.name << ": " << refusal.Detail;
    EXPECT_STREQ(refusal.Entry, c.entry) << c.name;
    EXPECT_EQ(Listing(directory), before) << c.name << ": something was written";
  }
}

// The pager and a whole-file print read one entry at once, each from its own
// reader.
TEST(IssueArchive, TwoHandlesReadOneEntryEachAtItsOwnPlace) {
  IssueDirectory directory;
  std::string path = directory.Path("issue.7z");
  WriteArchive(path, IssueArchiveForms[2], SampleIssueEntries("", false));
  ArchiveRefusal refusal;
  ASSERT_TRUE(OpenArchive(path, refusal));
  int first = OpenIssueFile("FILE6.007"), second = OpenIssueFile("FILE6.007");
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  std::uint8_t a[100], b[3000];
  ASSERT_EQ(ReadIssueFile(first, a, sizeof a), 100);
  ASSERT_EQ(ReadIssueFile(second, b, sizeof b), 3000);
  std::string expected = SampleFile("FILE6.007");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(a), 100), expected.substr(0, 100));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(b), 3000), expected.substr(0, 3000));
  EXPECT_EQ(IssueFileSize(first), static_cast<std::int64_t>(expected.size()));
  EXPECT_EQ(CloseIssueFile(first), 0);
  EXPECT_EQ(CloseIssueFile(second), 0);
}

// An archive that changes after the start: its damage shows only in the
// middle of an entry, as a read error (EIO), which the reader reports as a
// fatal runtime error. ZIP checks each entry's CRC; a tar.gz cut short ends
// its stream early.
TEST(IssueArchive, DamageFoundMidReadIsAnInputOutputError) {
  std::string big;  // 1 MB that the compressors cannot shrink much
  std::uint32_t state = 1;
  while (big.size() < 1000000) {
    state = state * 1103515245 + 12345;
    big += std::to_string(state) + "\r\n";
  }
  struct {
    const ArchiveForm& form;
    bool cut;  // cut short at the offset, or else overwritten there
  } cases[] = {{IssueArchiveForms[0], false}, {IssueArchiveForms[4], true}};
  for (const auto& c : cases) {
    IssueDirectory directory;
    std::string path = directory.Path("issue.archive");
    WriteArchive(path, c.form, {{"README.007", big}});
    ArchiveRefusal refusal;
    ASSERT_TRUE(OpenArchive(path, refusal)) << c.form.Name;
    int handle = OpenIssueFile("README.007");
    ASSERT_GE(handle, 0) << c.form.Name;
    std::uint8_t block[1000];
    ASSERT_EQ(ReadIssueFile(handle, block, sizeof block), 1000) << c.form.Name;
    int file = open(path.c_str(), O_WRONLY);
    std::string noise(4096, '\x5a');
    ASSERT_TRUE(c.cut ? ftruncate(file, 300000) == 0
                      : pwrite(file, noise.data(), noise.size(), 300000) == 4096);
    close(file);
    std::int64_t result = 0;
    for (int reads = 0; reads < 100000 && (result = ReadIssueFile(handle, block, sizeof block)) > 0;) {
      ++reads;
    }
    EXPECT_EQ(result, -EIO) << c.form.Name;
    CloseIssueFile(handle);
  }
}

// An archive changed after the start, before a file is opened: the file
// opens from the index, and its first read finds the change, an error of
// the read (the reader's "Runtime error 5"), not a missing file.
TEST(IssueArchive, ChangeFoundAtTheFirstReadIsAnInputOutputError) {
  const std::string editorial = SampleFile("README.007");
  const struct {
    const char* name;
    void (*change)(const std::string& path);
  } cases[] = {
      {"cut short", [](const std::string& path) { ASSERT_EQ(truncate(path.c_str(), 100), 0); }},
      {"written over", [](const std::string& path) {
         int file = open(path.c_str(), O_WRONLY);
         ASSERT_EQ(pwrite(file, "junk", 4, 0), 4);
         close(file);
       }},
      {"grown", [](const std::string& path) {
         int file = open(path.c_str(), O_WRONLY | O_APPEND);
         ASSERT_EQ(write(file, "more", 4), 4);
         close(file);
       }},
  };
  for (const auto& c : cases) {
    for (const ArchiveForm& form : {IssueArchiveForms[0], IssueArchiveForms[4]}) {
      IssueDirectory directory;
      std::string path = directory.Path("issue.archive");
      WriteArchive(path, form, SampleIssueEntries("", false));
      ArchiveRefusal refusal;
      ASSERT_TRUE(OpenArchive(path, refusal)) << form.Name;
      c.change(path);
      int handle = OpenIssueFile("FILE1.007");
      ASSERT_GE(handle, 0) << c.name << ", " << form.Name;
      EXPECT_EQ(IssueFileSize(handle), static_cast<std::int64_t>(SampleFile("FILE1.007").size()));
      std::uint8_t block[100];
      EXPECT_EQ(ReadIssueFile(handle, block, sizeof block), -EIO) << c.name << ", " << form.Name;
      CloseIssueFile(handle);
      CloseIssueArchive();
    }
  }
}

// Issue-like names in more folders than the start keeps apart: the issue's
// folder, found last, is read for its own, and its files are those read.
TEST(IssueArchive, IssueFolderBehindManyOthersIsFound) {
  std::vector<ArchiveEntry> entries;
  for (int folder = 0; folder < 40; ++folder) {
    entries.push_back({"old" + std::to_string(folder) + "/FILE1.007", "not the issue's"});
  }
  auto issue = SampleIssueEntries("zop7/", false);
  entries.insert(entries.end(), issue.begin(), issue.end());
  for (const ArchiveForm& form : {IssueArchiveForms[0], IssueArchiveForms[4]}) {
    IssueDirectory directory;
    std::string path = directory.Path("issue.archive");
    WriteArchive(path, form, entries);
    ArchiveRefusal refusal;
    ASSERT_TRUE(OpenArchive(path, refusal)) << form.Name << ": " << refusal.Detail;
    for (const char* name : IssueNames) {
      EXPECT_EQ(ReadIssueFileThrough(name).value_or("(does not open)"), SampleFile(name))
          << form.Name << ": " << name;
    }
    CloseIssueArchive();
  }
}

// The break key pressed while the one reader passes over a long entry to
// reach FILE1.007 (after A at the menu) ends the run there: the console is
// served inside the archive's reads, so the article's first page never
// comes. Ctrl+Z is served on the same path (ServiceSignals).
bool BreakWhenFileOneIsOpened = false;

void PollBreakingAtFileOne() {
  if (BreakWhenFileOneIsOpened && RowText(Screen, 1).find("FILE1.007") != std::string::npos) {
    BreakRequested = 1;
  }
  TestConsoleBackend.PollInput();
}

TEST(IssueArchive, BreakKeyActsWhileALongEntryIsPassedOver) {
  auto entries = SampleIssueEntries("", false);
  entries[0].Bytes = "A short editorial.\r\n";
  entries[1].Bytes = NumberedLines(40);  // FILE1.007, after the zeros
  entries.insert(entries.begin() + 1, {"ZEROS.BIN", "", ArchiveEntry::File, 8 * ArchiveServiceBytes});
  IssueDirectory directory;
  std::string path = directory.Path("issue.tar.xz");
  WriteArchive(path, IssueArchiveForms[6], entries);
  static const ConsoleBackend breaking = {TestConsoleBackend.Render, PollBreakingAtFileOne,
                                          TestConsoleBackend.WaitForInput, TestConsoleBackend.Pause,
                                          TestConsoleBackend.KeyRead};
  for (bool breaking_run : {false, true}) {
    ArchiveRefusal refusal;
    ASSERT_TRUE(OpenArchive(path, refusal)) << refusal.Detail;
    BreakWhenFileOneIsOpened = breaking_run;
    // As the menu's tests type them: the title's key, E at the editorial's
    // end, A once the menu waits, and a key read at the article's first page.
    LoadScript({{5100, ' '}, {6100, 'E'}, {7100, 'A'}, {8100, 'E'}});
    int exitCode = RunReader(breaking, TerminalPrinterPort);
    bool pageShown = false;
    for (const auto& shown : TestConsole.KeyReads) {
      pageShown = pageShown || RowText(shown.Model, 3).find("Line 1") != std::string::npos;
    }
    if (breaking_run) {
      EXPECT_EQ(exitCode, 255);
      EXPECT_STREQ(LastMessage(), "^C");
      EXPECT_FALSE(pageShown) << "the break waited for the page";
    } else {
      EXPECT_TRUE(pageShown) << "FILE1.007 was not viewed";



    }
    CloseIssueArchive();
  }
  BreakWhenFileOneIsOpened = false;
}

}  // namespace
