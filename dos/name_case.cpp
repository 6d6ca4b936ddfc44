/*
 * Folds ASCII letters byte by byte to compare names, and ranks one candidate at a time against the
 * choice so far, so the order of the candidates does not change the result.
 */
#include "dos/name_case.h"

#include <cstring>

namespace {

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

bool SameNameIgnoringCase(const char* wanted, const char* candidate) {
  for (; *wanted != '\0' && *candidate != '\0'; ++wanted, ++candidate) {
    if (AsciiUpper(*wanted) != AsciiUpper(*candidate)) return false;
  }
  // Equal only when both names end here: "AB" against "ABC" compares NUL with 'C'.
  return *wanted == *candidate;
}

bool BetterNameFor(const char* wanted, const char* candidate, NameKind kind, const char* chosen) {
  if (kind != NameKind::RegularFile || !SameNameIgnoringCase(wanted, candidate)) return false;
  if (chosen == nullptr) return true;
  if (std::strcmp(chosen, wanted) == 0) return false;
  if (std::strcmp(candidate, wanted) == 0) return true;
  return std::strcmp(candidate, chosen) < 0;
}
