/*
 * Judges an entry name by its text alone, without asking the file system.
 */
#include "dos/archive_rules.h"

#include <cstddef>

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace

bool LeadsOutsideArchive(const char* name) {
  if (IsSeparator(name[0]) || (name[0] != '\0' && name[1] == ':')) return true;
  for (const char* part = name; *part != '\0';) {
    std::size_t length = 0;
    while (part[length] != '\0' && !IsSeparator(part[length])) ++length;
    // Only a part of exactly two dots counts: "a/../b" gives true, "a..b" does not.
    if (length == 2 && part[0] == '.' && part[1] == '.') return true;
    part += length;
    if (*part != '\0') ++part;
  }
  return false;
}
