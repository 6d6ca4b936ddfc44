// Archives made by the tests with libarchive's writer, in the build folder's
// scratch space: any format and filter, any entry names, sizes and kinds.
#pragma once

#include <string>
#include <vector>

struct ArchiveEntry {
  std::string Name;
  std::string Bytes;
  enum Kind { File, Folder, SymbolicLink } Type = File;
};

struct ArchiveForm {
  const char* Name;    // for the messages of a table
  const char* Format;  // libarchive's name: "zip", "7zip", "pax", ...
  const char* Filter;  // "none", "gzip", "bzip2", "xz"
  const char* Options; // for archive_write_set_options, or null
};

// The forms the issue comes in: ZIP deflated and stored, 7z, tar and tar
// with each compression.
extern const std::vector<ArchiveForm> IssueArchiveForms;

// Writes the archive to path; a passphrase encrypts its entries (ZIP).
void WriteArchive(const std::string& path, const ArchiveForm& form,
                  const std::vector<ArchiveEntry>& entries, const char* passphrase = nullptr);

// The sample issue's ten files, under folder ("" for the top level), their
// names made lower case when lowerCase.
std::vector<ArchiveEntry> SampleIssueEntries(const std::string& folder, bool lowerCase);
