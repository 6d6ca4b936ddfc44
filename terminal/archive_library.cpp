/*
 * Fills the Archive table with routines looked up by name in a library opened at run time.
 * LoadArchiveLibrary must have returned true before a routine in the table is called; after that
 * the library stays open and further calls return at once.
 */
#include "terminal/archive_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>

ArchiveLibrary Archive;

namespace {

void* Library = nullptr;

// The routine by its name into routine; false when the library lacks it.
template <typename Routine>
bool Find(const char* name, Routine& routine) {
  void* symbol = dlsym(Library, name);
  if (symbol == nullptr) return false;
  // dlsym returns an object pointer; copying its bytes makes it a function pointer without a cast
  // between the two kinds.
  std::memcpy(&routine, &symbol, sizeof routine);
  return true;
}

// Stops at the first missing name, which leaves the table partly filled.
bool FindAll() {
  return Find("archive_read_new", Archive.ReadNew) && Find("archive_read_free", Archive.ReadFree) &&
         Find("archive_read_support_format_zip", Archive.SupportZip) &&
         Find("archive_read_support_format_7zip", Archive.SupportSevenZip) &&
         Find("archive_read_support_format_tar", Archive.SupportTar) &&
         Find("archive_read_support_filter_gzip", Archive.SupportGzip) &&
         Find("archive_read_support_filter_bzip2", Archive.SupportBzip2) &&
         Find("archive_read_support_filter_xz", Archive.SupportXz) &&
         Find("archive_read_set_callback_data", Archive.SetCallbackData) &&
         Find("archive_read_set_read_callback", Archive.SetReadCallback) &&
         Find("archive_read_set_seek_callback", Archive.SetSeekCallback) &&
         Find("archive_read_set_skip_callback", Archive.SetSkipCallback) &&
         Find("archive_read_open1", Archive.Open) &&
         Find("archive_read_next_header", Archive.NextHeader) &&
         Find("archive_read_data", Archive.ReadData) && Find("archive_format", Archive.Format) &&
         Find("archive_filter_code", Archive.FilterCode) &&
         Find("archive_error_string", Archive.ErrorString) &&
         Find("archive_errno", Archive.ErrorNumber) && Find("archive_set_error", Archive.SetError) &&
         Find("archive_entry_pathname", Archive.EntryPathname) &&
         Find("archive_entry_pathname_utf8", Archive.EntryPathnameUtf8) &&
         Find("archive_entry_hardlink", Archive.EntryHardlink) &&
         Find("archive_entry_filetype", Archive.EntryFiletype) &&
         Find("archive_entry_size_is_set", Archive.EntrySizeIsSet) &&
         Find("archive_entry_size", Archive.EntrySize) &&
         Find("archive_entry_is_encrypted", Archive.EntryIsEncrypted);
}

}  // namespace

bool LoadArchiveLibrary(char* reason, std::size_t size) {
  if (Library != nullptr) return true;
  // RTLD_NOW resolves the library's symbols here, so an unresolved one fails the load and not a
  // later call; RTLD_LOCAL keeps them from libraries loaded afterwards.
  Library = dlopen(ZOP_LIBARCHIVE_SONAME, RTLD_NOW | RTLD_LOCAL);
  if (Library != nullptr && FindAll()) return true;
  // Read and copied before dlclose, which may replace the loader's message.
  const char* error = dlerror();
  std::snprintf(reason, size, "%s", error != nullptr ? error : ZOP_LIBARCHIVE_SONAME " lacks a routine");
  if (Library != nullptr) dlclose(Library);
  // Back to null, so that a later call tries the load again.
  Library = nullptr;
  return false;
}
