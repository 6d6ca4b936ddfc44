// The names an archive of the issue may not hold: absolute ones, on a POSIX
// or a DOS system, and those with a ".." part, whichever separator parts them.
#include <gtest/gtest.h>

#include "dos/archive_rules.h"

namespace {

TEST(ArchiveRules, NamesThatLeadOutside) {
  struct {
    const char* name;
    bool leadsOutside;
  } cases[] = {
      {"README.007", false},
      {"ISSUE7/README.007", false},
      {"ISSUE7\\README.007", false},
      {"./README.007", false},
      {"..README.007", false},
      {"ISSUE7/..x/README.007", false},
      {"", false},
      {"/etc/passwd", true},
      {"\\WINDOWS\\WIN.INI", true},
      {"C:README.007", true},
      {"1:README.007", true},
      {"..", true},
      {"../README.007", true},
      {"ISSUE7/../../README.007", true},
      {"ISSUE7\\..\\README.007", true},
      {"ISSUE7/..", true},
  };
  for (const auto& c : cases) EXPECT_EQ(LeadsOutsideArchive(c.name), c.leadsOutside) << c.name;
}

}  // namespace
