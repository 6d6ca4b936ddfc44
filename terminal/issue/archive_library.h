// libarchive, loaded only when an archive is to be read: linked into every
// run, it and the libraries it pulls in (libxml2, ICU, the C++ runtime) would
// double the program's memory and start-up time for a folder too. Each
// routine keeps the library's own name and type.
#pragma once

#include <archive.h>
#include <archive_entry.h>

#include <cstddef>

// Every routine the program calls: the field that holds it, and its name in
// the library, from which the field's type comes too. Listed once, so that a
// name and its field cannot be paired wrongly.
#define ZOP_ARCHIVE_ROUTINES(ROUTINE) \
  ROUTINE(ReadNew, archive_read_new) \
  ROUTINE(ReadFree, archive_read_free) \
  ROUTINE(SupportZip, archive_read_support_format_zip) \
  ROUTINE(SupportSevenZip, archive_read_support_format_7zip) \
  ROUTINE(SupportTar, archive_read_support_format_tar) \
  ROUTINE(SupportGzip, archive_read_support_filter_gzip) \
  ROUTINE(SupportBzip2, archive_read_support_filter_bzip2) \
  ROUTINE(SupportXz, archive_read_support_filter_xz) \
  ROUTINE(SetCallbackData, archive_read_set_callback_data) \
  ROUTINE(SetReadCallback, archive_read_set_read_callback) \
  ROUTINE(SetSeekCallback, archive_read_set_seek_callback) \
  ROUTINE(SetSkipCallback, archive_read_set_skip_callback) \
  ROUTINE(Open, archive_read_open1) \
  ROUTINE(NextHeader, archive_read_next_header) \
  ROUTINE(ReadData, archive_read_data) \
  ROUTINE(Format, archive_format) \
  ROUTINE(FilterCode, archive_filter_code) \
  ROUTINE(ErrorString, archive_error_string) \
  ROUTINE(ErrorNumber, archive_errno) \
  ROUTINE(SetError, archive_set_error) \
  ROUTINE(EntryPathname, archive_entry_pathname) \
  ROUTINE(EntryPathnameUtf8, archive_entry_pathname_utf8) \
  ROUTINE(EntryHardlink, archive_entry_hardlink) \
  ROUTINE(EntryFiletype, archive_entry_filetype) \
  ROUTINE(EntrySizeIsSet, archive_entry_size_is_set) \
  ROUTINE(EntrySize, archive_entry_size) \
  ROUTINE(EntryIsEncrypted, archive_entry_is_encrypted)

struct ArchiveLibrary {
#define ZOP_ARCHIVE_FIELD(field, name) decltype(&name) field;
  ZOP_ARCHIVE_ROUTINES(ZOP_ARCHIVE_FIELD)
#undef ZOP_ARCHIVE_FIELD
};

extern ArchiveLibrary Archive;

// Loads the library once, from the file the build names
// (ZOP_LIBARCHIVE_SONAME, that of the package libarchive13); returns false, with the loader's reason in
// reason, when it or one of its routines is missing.
bool LoadArchiveLibrary(char* reason, std::size_t size);
