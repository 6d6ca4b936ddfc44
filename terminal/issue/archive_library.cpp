/*
 * Fills the Archive table from libarchive at run time; its fields may be called only after
 * LoadArchiveLibrary has returned true.
 */
#include "terminal/issue/archive_library.h"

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
  std::memcpy(&routine, &symbol, sizeof routine);
  return true;
}

bool FindAll() {
// Each routine becomes a Find call followed by &&, so the first missing name ends the search.
#define ZOP_FIND_ROUTINE(field, name) Find(#name, Archive.field) &&
  return ZOP_ARCHIVE_ROUTINES(ZOP_FIND_ROUTINE) true;
#undef ZOP_FIND_ROUTINE
}

}  // namespace

bool LoadArchiveLibrary(char* reason, std::size_t size) {
  if (Library != nullptr) return true;
  Library = dlopen(ZOP_LIBARCHIVE_SONAME, RTLD_NOW | RTLD_LOCAL);
  if (Library != nullptr && FindAll()) return true;
  // Taken before dlclose, which could replace the loader's message.
  const char* error = dlerror();
  std::snprintf(reason, size, "%s", error != nullptr ? error : ZOP_LIBARCHIVE_SONAME " lacks a routine");
  if (Library != nullptr) dlclose(Library);
  // Null again, so that a later call retries instead of trusting a half-filled table.
  Library = nullptr;
  return false;
}
