// Archives made the way an attacker would, to stall, swell or mislead the
// start: each is refused, for the reason it gives, before the run. The
// limits hold for the bytes really unpacked, entries passed over included;
// the count of entries and a 7z header's size are known before libarchive
// takes them whole.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/test_archives.h"
#include "support/test_support.h"
#include "terminal/issue/archive_records.h"
#include "terminal/issue/issue_archive.h"

namespace {

const ArchiveForm& ZipDeflated() { return IssueArchiveForms[0]; }
const ArchiveForm& ZipStored() { return IssueArchiveForms[1]; }
const ArchiveForm& SevenZip() { return IssueArchiveForms[2]; }
const ArchiveForm& Tar() { return IssueArchiveForms[3]; }
const ArchiveForm ZipFast = {"zip_fast", "zip", "none", "zip:compression=deflate,zip:compression-level=1"};
const ArchiveForm RawGzip = {"raw_gzip", "raw", "gzip", nullptr};

constexpr std::uint64_t MiB = 1 << 20;

// The sample issue at the top, and more entries after it.
std::vector<ArchiveEntry> IssueAnd(std::vector<ArchiveEntry> more) {
  auto entries = SampleIssueEntries("", false);
  entries.insert(entries.end(), more.begin(), more.end());
  return entries;
}

// Empty files, count of them, in a folder of their own.
std::vector<ArchiveEntry> EmptyFiles(int count) {
  std::vector<ArchiveEntry> entries;
  for (int n = 0; n < count; ++n) entries.push_back({"many/" + std::to_string(n), ""});
  return entries;
}

// Entries of zeros, other/ZEROS0.BIN and on, each of this many bytes; their
// headers state no size when unstated (a ZIP: the sizes after the data).
std::vector<ArchiveEntry> Zeros(int entries, std::uint64_t bytes, bool unstated) {
  std::vector<ArchiveEntry> zeros;
  for (int n = 0; n < entries; ++n) {
    zeros.push_back({"other/ZEROS" + std::to_string(n) + ".BIN", "", ArchiveEntry::File, bytes, unstated});
  }
  return zeros;
}

// Sets the size unpacked that the ZIP's directory gives the entry called name.
void SetDirectorySize(const std::string& path, const std::string& name, std::uint32_t size) {
  std::string bytes = FileBytes(path);
  std::string header = std::string("PK\1\2");
  for (std::size_t at = bytes.find(header); at != std::string::npos; at = bytes.find(header, at + 4)) {
    std::size_t length = static_cast<std::uint8_t>(bytes[at + 28]) | static_cast<std::uint8_t>(bytes[at + 29]) << 8;
    if (bytes.compare(at + 46, length, name) != 0) continue;
    for (int n = 0; n < 4; ++n) bytes[at + 24 + n] = static_cast<char>(size >> (8 * n) & 0xFF);
    WriteFileBytes(path, bytes);
    return;
  }
  throw std::runtime_error(name + " is not in the directory of " + path);
}

// Flips one byte at the first place where text stands in the file.
void FlipByteOf(const std::string& path, const std::string& text, std::size_t offset) {
  std::string bytes = FileBytes(path);
  std::size_t at = bytes.find(text);
  if (at == std::string::npos) throw std::runtime_error(text + " is not in " + path);
  bytes[at + offset] = static_cast<char>(bytes[at + offset] ^ 0x01);
  WriteFileBytes(path, bytes);
}

// Sets the ZIP end record's two counts of entries.
void SetEndRecordCount(const std::string& path, unsigned count) {
  std::string bytes = FileBytes(path);
  std::size_t end = bytes.size() - 22;
  for (std::size_t field : {end + 8, end + 10}) {
    bytes[field] = static_cast<char>(count & 0xFF);
    bytes[field + 1] = static_cast<char>(count >> 8);
  }
  WriteFileBytes(path, bytes);
}

struct HostileCase {
  const char* Name;
  std::function<void(const std::string& path)> Make;
  ArchiveProblem Problem;
  const char* Entry;  // the entry the refusal names, or ""
};

void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.Name; }

const HostileCase HostileCases[] = {
    // Without its end record a ZIP is damaged, before any entry's data is
    // read: never read as a stream, whose sizes come only after the data.
    {"streamed_zip_without_its_end_record_entry_over_the_limit_unstated",
     [](const std::string& path) {
       WriteArchive(path, ZipFast, IssueAnd(Zeros(1, ArchiveEntryLimit + MiB, true)));
       SpoilZipEndRecord(path);
     },
     ArchiveProblem::Damaged, ""},
    // Four entries of 255 MiB, and a fifth that its directory says is of
    // 1000 bytes: within the limit as declared, over it as unpacked.
    {"zip_over_the_limit_in_all_as_unpacked_its_last_entry_understated",
     [](const std::string& path) {
       WriteArchive(path, ZipFast, IssueAnd(Zeros(5, ArchiveEntryLimit - MiB, false)));
       SetDirectorySize(path, "other/ZEROS4.BIN", 1000);
     },
     ArchiveProblem::TooLargeInAll, ""},
    {"seven_zip_of_many_empty_entries",
     [](const std::string& path) { WriteArchive(path, SevenZip(), IssueAnd(EmptyFiles(40000))); },
     ArchiveProblem::TooManyEntries, ""},
    {"tar_of_one_entry_too_many",
     [](const std::string& path) {
       WriteArchive(path, Tar(), IssueAnd(EmptyFiles(ArchiveEntryCountLimit - 10 + 1)));
     },
     ArchiveProblem::TooManyEntries, ""},
    {"zip_of_one_entry_too_many",
     [](const std::string& path) {
       WriteArchive(path, ZipStored(), IssueAnd(EmptyFiles(ArchiveEntryCountLimit - 10 + 1)));
     },
     ArchiveProblem::TooManyEntries, ""},
    {"seven_zip_behind_an_executable_start",
     [](const std::string& path) {
       std::string seven = path + ".7z";
       WriteArchive(seven, SevenZip(), IssueAnd({}));
       WriteFileBytes(path, "\x7F" "ELF" + std::string(0x27000 - 4, '\0') + FileBytes(seven));
     },
     ArchiveProblem::NotAnArchive, ""},
    {"tar_with_a_flipped_byte_in_a_header",
     [](const std::string& path) {
       WriteArchive(path, Tar(), IssueAnd({}));
       FlipByteOf(path, std::string("FILE1.007") + '\0', 101);  // in its mode
     },
     ArchiveProblem::Damaged, ""},
    {"zip_with_a_crc_error_outside_the_issue_folder",
     [](const std::string& path) {
       WriteArchive(path, ZipStored(), IssueAnd({{"other/NOTES.TXT", "Notes of the editors."}}));
       FlipByteOf(path, "Notes of the editors.", 3);
     },
     ArchiveProblem::Damaged, "other/NOTES.TXT"},
    {"zip_with_a_crc_error_beside_the_issue_files",
     [](const std::string& path) {
       WriteArchive(path, ZipStored(), IssueAnd({{"NOTES.TXT", "Notes of the editors."}}));
       FlipByteOf(path, "Notes of the editors.", 3);
     },
     ArchiveProblem::Damaged, "NOTES.TXT"},
    {"zip_whose_end_record_counts_fewer_entries",
     [](const std::string& path) {
       WriteArchive(path, ZipDeflated(), IssueAnd({{"NOTES.TXT", "x"}}));
       SetEndRecordCount(path, 10);
     },
     ArchiveProblem::Damaged, ""},
    {"zip64",
     [](const std::string& path) {
       WriteArchive(path, ZipDeflated(), IssueAnd({}));
       MakeZip64End(path);
     },
     ArchiveProblem::NotRead, ""},
    {"zip_inside_gzip",
     [](const std::string& path) {
       std::string zip = path + ".zip";
       WriteArchive(zip, ZipDeflated(), IssueAnd({}));
       WriteArchive(path, RawGzip, {{"issue.zip", FileBytes(zip)}});
     },
     ArchiveProblem::NotAnArchive, ""},
    {"iso_9660_image",
     [](const std::string& path) {
       // The system area's 16 sectors of zeros, a primary volume descriptor
       // and the set's terminator.
       std::string sector(2048, '\0');
       std::string primary = sector, terminator = sector;
       primary.replace(0, 7, "\x01" "CD001" "\x01");
       terminator.replace(0, 7, "\xFF" "CD001" "\x01");
       std::string image;
       for (int n = 0; n < 16; ++n) image += sector;
       WriteFileBytes(path, image + primary + terminator + sector);
     },
     ArchiveProblem::NotAnArchive, ""},
};

class HostileArchive : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileArchive, IsRefusedForItsReason) {
  const HostileCase& c = GetParam();
  IssueDirectory directory;
  std::string path = directory.Path("issue.archive");
  c.Make(path);
  int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(descriptor, 0);
  ArchiveRefusal refusal;
  EXPECT_FALSE(OpenIssueArchive(descriptor, refusal));
  EXPECT_EQ(static_cast<int>(refusal.Problem), static_cast<int>(c.Problem)) << refusal.Detail;
  EXPECT_STREQ(refusal.Entry, c.Entry);
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileArchive, ::testing::ValuesIn(HostileCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
