// libarchive, loaded only when an archive is to be read: linked into every
// run, it and the libraries it pulls in (libxml2, ICU, the C++ runtime) would
// double the program's memory and start-up time for a folder too. Each
// routine keeps the library's own name and type.
#pragma once

#include <archive.h>
#include <archive_entry.h>

#include <cstddef>

struct ArchiveLibrary {
  decltype(&archive_read_new) ReadNew;
  decltype(&archive_read_free) ReadFree;
  decltype(&archive_read_support_format_zip) SupportZip;
  decltype(&archive_read_support_format_7zip) SupportSevenZip;
  decltype(&archive_read_support_format_tar) SupportTar;
  decltype(&archive_read_support_filter_gzip) SupportGzip;
  decltype(&archive_read_support_filter_bzip2) SupportBzip2;
  decltype(&archive_read_support_filter_xz) SupportXz;
  decltype(&archive_read_set_callback_data) SetCallbackData;
  decltype(&archive_read_set_read_callback) SetReadCallback;
  decltype(&archive_read_set_seek_callback) SetSeekCallback;
  decltype(&archive_read_set_skip_callback) SetSkipCallback;
  decltype(&archive_read_open1) Open;
  decltype(&archive_read_next_header) NextHeader;
  decltype(&archive_read_data) ReadData;
  decltype(&archive_format) Format;
  decltype(&archive_filter_code) FilterCode;
  decltype(&archive_error_string) ErrorString;
  decltype(&archive_errno) ErrorNumber;
  decltype(&archive_set_error) SetError;
  decltype(&archive_entry_pathname) EntryPathname;
  decltype(&archive_entry_pathname_utf8) EntryPathnameUtf8;
  decltype(&archive_entry_hardlink) EntryHardlink;
  decltype(&archive_entry_filetype) EntryFiletype;
  decltype(&archive_entry_size_is_set) EntrySizeIsSet;
  decltype(&archive_entry_size) EntrySize;
  decltype(&archive_entry_is_encrypted) EntryIsEncrypted;
};

extern ArchiveLibrary Archive;

// Loads the library once, from the file the build names
// (ZOP_LIBARCHIVE_SONAME, that of the package libarchive13); returns false, with the loader's reason in
// reason, when it or one of its routines is missing.
bool LoadArchiveLibrary(char* reason, std::size_t size);
