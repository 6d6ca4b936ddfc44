// Archives made by the tests with libarchive's writer, in the build folder's
// scratch space: any format and filter, any entry names, sizes and kinds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ArchiveEntry {
  std::string Name;
  std::string Bytes;  // a symbolic link's target
  enum Kind { File, Folder, SymbolicLink, Fifo } Type = File;
  std::uint64_t Zeros = 0;   // zero bytes after Bytes, written a block at a time
  bool SizeUnset = false;    // the header states no size (a ZIP: the length after the data)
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

// A ZIP's end record spoilt: without it the directory is never found, and
// the archive reads only as a stream, to the directory's first header.
void SpoilZipEndRecord(const std::string& path);

// The ZIP made ZIP64 in its end: a ZIP64 end record and its locator before
// the end record, whose counts and offsets then say so.
void MakeZip64End(const std::string& path);

// The file's bytes, and the file written anew with these.
std::string FileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);

// The sample issue's ten files, under folder ("" for the top level), their
// names made lower case when lowerCase.
std::vector<ArchiveEntry> SampleIssueEntries(const std::string& folder, bool lowerCase);
