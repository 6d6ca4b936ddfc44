#include "support/test_archives.h"

#include <archive.h>
#include <archive_entry.h>

#include <cctype>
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
    } else if (item.Type == ArchiveEntry::SymbolicLink) {
      archive_entry_set_filetype(entry, AE_IFLNK);
      archive_entry_set_perm(entry, 0777);
      archive_entry_set_symlink(entry, item.Bytes.c_str());
    } else {
      archive_entry_set_filetype(entry, AE_IFREG);
      archive_entry_set_perm(entry, 0644);
      archive_entry_set_size(entry, static_cast<la_int64_t>(item.Bytes.size()));
    }
    Check(writer, archive_write_header(writer, entry), "header");
    if (item.Type == ArchiveEntry::File && !item.Bytes.empty()) {
      if (archive_write_data(writer, item.Bytes.data(), item.Bytes.size()) < 0) {
        Check(writer, ARCHIVE_FATAL, "data");
      }
    }
    archive_entry_free(entry);
  }
  Check(writer, archive_write_close(writer), "close");
  archive_write_free(writer);
}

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
    entries.push_back({folder + stored, ReadWholeFile(std::string(ZOP_SOURCE_DIR "/issue/") + name)});
  }
  return entries;
}
