/*
 * Builds archives through libarchive's writer from a list of entries, and alters the end of
 * finished ZIP files byte by byte. Writing sets the format, filter, options and passphrase before
 * opening the file, then gives each entry's header followed by its data. The ZIP changes read the
 * whole file, find the end record and write the file anew. Failures are thrown as exceptions, so a
 * test never goes on with a half-made archive.
 */
#include "support/test_archives.h"

#include <archive.h>
#include <archive_entry.h>

#include <cctype>
#include <cstdio>
#include <stdexcept>

#include "support/test_support.h"

const std::vector<ArchiveForm> IssueArchiveForms = {
    {"zip_deflated", "zip", "none", "zip:compression=deflate"},
    {"zip_stored", "zip", "none", "zip:compression=store"},
    {"seven_zip", "7zip", "none", nullptr},
    {"tar", "pax", "none", nullptr},
    {"tar_gz", "pax", "gzip", nullptr},
    {"tar_bz2", "pax", "bzip2", nullptr},
    {"tar_xz", "pax", "xz", nullptr},
};

namespace {

// libarchive's results fall as they get worse, from OK at 0 through WARN to FAILED and FATAL, so
// warnings pass and anything lower throws with the writer's own message.
void Check(archive* writer, int result, const char* what) {
  if (result < ARCHIVE_WARN) {
    throw std::runtime_error(std::string(what) + ": " + archive_error_string(writer));
  }
}

}  // namespace

void WriteArchive(const std::string& path, const ArchiveForm& form,
                  const std::vector<ArchiveEntry>& entries, const char* passphrase) {
  archive* writer = archive_write_new();
  Check(writer, archive_write_set_format_by_name(writer, form.Format), "format");
  if (std::string(form.Filter) != "none") {
    Check(writer, archive_write_add_filter_by_name(writer, form.Filter), "filter");
  }
  if (form.Options != nullptr) Check(writer, archive_write_set_options(writer, form.Options), "options");
  if (passphrase != nullptr) {
    // This option belongs to the ZIP writer, so a passphrase calls for a form whose format is zip.
    Check(writer, archive_write_set_options(writer, "zip:encryption=zipcrypt"), "encryption");
    Check(writer, archive_write_set_passphrase(writer, passphrase), "passphrase");
  }
  Check(writer, archive_write_open_filename(writer, path.c_str()), "open");
  for (const auto& item : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, item.Name.c_str());
    archive_entry_set_mtime(entry, 746841600, 0);  // 1 September 1993
    if (item.Type == ArchiveEntry::Folder) {
      archive_entry_set_filetype(entry, AE_IFDIR);
      archive_entry_set_perm(entry, 0755);
    } else if (item.Type == ArchiveEntry::Fifo) {
      archive_entry_set_filetype(entry, AE_IFIFO);
      archive_entry_set_perm(entry, 0644);
    } else if (item.Type == ArchiveEntry::SymbolicLink) {
      archive_entry_set_filetype(entry, AE_IFLNK);
      archive_entry_set_perm(entry, 0777);
      archive_entry_set_symlink(entry, item.Bytes.c_str());
    } else {
      archive_entry_set_filetype(entry, AE_IFREG);
      archive_entry_set_perm(entry, 0644);
      // The size goes into the header before any data, so it has to count the zeros that follow
      // Bytes as well.
      archive_entry_set_size(entry, static_cast<la_int64_t>(item.Bytes.size() + item.Zeros));
      if (item.SizeUnset) archive_entry_unset_size(entry);
    }
    Check(writer, archive_write_header(writer, entry), "header");
    // For a symbolic link Bytes is the target, already stored in the entry, so only regular files
    // write it as data.
    if (item.Type == ArchiveEntry::File && !item.Bytes.empty()) {
      if (archive_write_data(writer, item.Bytes.data(), item.Bytes.size()) < 0) {
        // The write returns a byte count or a negative value; passing FATAL makes Check throw for
        // any negative one.
        Check(writer, ARCHIVE_FATAL, "data");
      }
    }
    // One block of 1 MiB serves all entries, so a huge file needs no buffer of its own size. 2.5
    // MiB of zeros takes three writes: two full blocks and a half.
    static const std::string zeros(1 << 20, '\0');
    for (std::uint64_t left = item.Zeros; left > 0;) {
      std::size_t count = left < zeros.size() ? static_cast<std::size_t>(left) : zeros.size();
      if (archive_write_data(writer, zeros.data(), count) < 0) Check(writer, ARCHIVE_FATAL, "zeros");
      left -= count;
    }
    archive_entry_free(entry);
  }
  // Closing writes what the format keeps for the end, such as a ZIP's directory, so it can fail
  // too. It is checked before the writer, which holds the error text, is freed.
  Check(writer, archive_write_close(writer), "close");
  archive_write_free(writer);
}

// An empty result counts as a failure, so a file of no bytes throws as well.
std::string FileBytes(const std::string& path) {
  std::string bytes = ReadWholeFile(path);
  if (bytes.empty()) throw std::runtime_error("cannot read " + path);
  return bytes;
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) {
    throw std::runtime_error("cannot write " + path);
  }
  std::fclose(out);
}

namespace {

// Starts from the last, highest byte: 34 12 gives 0x12, then 0x1234.
std::uint64_t Little(const std::string& bytes, std::size_t at, int count) {
  std::uint64_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

// Appends the lowest byte first, the reverse of Little: 0x1234 in two bytes becomes 34 12.
void PutLittle(std::string& bytes, std::uint64_t value, int count) {
  for (int i = 0; i < count; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The end record of a ZIP without a comment: its last 22 bytes.
std::size_t EndRecordAt(const std::string& bytes) {
  std::size_t end = bytes.size() - 22;
  if (bytes.compare(end, 4, "PK\5\6") != 0) throw std::runtime_error("no end record");
  return end;
}

}  // namespace

void SpoilZipEndRecord(const std::string& path) {
  std::string bytes = FileBytes(path);
  bytes.replace(EndRecordAt(bytes), 4, "PK\0\0");
  WriteFileBytes(path, bytes);
}

void MakeZip64End(const std::string& path) {
  std::string bytes = FileBytes(path);
  std::size_t end = EndRecordAt(bytes);
  // From the start of the end record, the total number of entries is at 10, the directory's size
  // at 12 and its offset at 16.
  std::uint64_t count = Little(bytes, end + 10, 2), size = Little(bytes, end + 12, 4);
  std::uint64_t offset = Little(bytes, end + 16, 4);
  std::string tail = "PK\6\6";
  // The fields that follow take 2+2+4+4 bytes and four times 8, which makes 44; the signature and
  // this field are not counted.
  PutLittle(tail, 44, 8);                 // the record's size after this field
  PutLittle(tail, 45, 2);                 // made by
  PutLittle(tail, 45, 2);                 // needed
  PutLittle(tail, 0, 4);                  // this part
  PutLittle(tail, 0, 4);                  // the directory's part
  PutLittle(tail, count, 8);
  PutLittle(tail, count, 8);
  PutLittle(tail, size, 8);
  PutLittle(tail, offset, 8);
  tail += "PK\6\7";
  PutLittle(tail, 0, 4);
  // The new tail replaces the old end record, so the ZIP64 record starts exactly where that one
  // did.
  PutLittle(tail, end, 8);                // where the ZIP64 end record is
  PutLittle(tail, 1, 4);                  // parts in all
  tail += "PK\5\6";
  PutLittle(tail, 0, 4);
  // Fields filled with ones tell a reader to take the real values from the ZIP64 record.
  PutLittle(tail, 0xFFFF, 2);
  PutLittle(tail, 0xFFFF, 2);
  PutLittle(tail, 0xFFFFFFFF, 4);
  PutLittle(tail, 0xFFFFFFFF, 4);
  PutLittle(tail, 0, 2);
  WriteFileBytes(path, bytes.substr(0, end) + tail);
}

// The folder is put before each name as it stands, so it must bring its own final slash. An empty
// one adds no folder entry.
std::vector<ArchiveEntry> SampleIssueEntries(const std::string& folder, bool lowerCase) {
  static const char* const Names[] = {"README.007",  "FILE1.007",   "FILE2.007", "FILE3.007",
                                      "FILE4.007",   "FILE5.007",   "FILE6.007", "CONTACT.007",
                                      "DISTRIB.007", "BBSLIST.FRM"};
  std::vector<ArchiveEntry> entries;
  if (!folder.empty()) entries.push_back({folder, "", ArchiveEntry::Folder});
  for (const char* name : Names) {
    std::string stored = name;
    if (lowerCase) {
      for (char& c : stored) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // Only the stored name changes case; the source file is read by its original name.
    entries.push_back({folder + stored, ReadWholeFile(std::string(ZOP_SOURCE_DIR "/issue/") + name)});
  }
  return entries;
}
