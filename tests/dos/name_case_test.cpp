// The rule that finds a file of the issue whatever the case of its name: an
// exact name wins, otherwise the first in byte order of those equal without
// ASCII case.
#include <gtest/gtest.h>

#include <vector>

#include "dos/name_case.h"

namespace {

// A name, a regular file unless said otherwise.
struct Name {
  Name(const char* text, NameKind kind = NameKind::RegularFile) : Text(text), Kind(kind) {}
  const char* Text;
  NameKind Kind;
};
constexpr NameKind NoFile = NameKind::NoFile;

// The name the rule chooses for wanted among names, in the order given.
const char* Chosen(const char* wanted, const std::vector<Name>& names) {
  const char* chosen = nullptr;
  for (const Name& name : names) {
    if (BetterNameFor(wanted, name.Text, name.Kind, chosen)) chosen = name.Text;
  }
  return chosen;
}

TEST(NameCase, ChoosesByTheRuleWhateverTheOrder) {
  struct {
    const char* name;
    std::vector<Name> names;
    const char* chosen;  // null: none
  } cases[] = {
      {"exact alone", {"README.007"}, "README.007"},
      {"lower case alone", {"readme.007"}, "readme.007"},
      {"mixed case alone", {"ReadMe.007"}, "ReadMe.007"},
      {"exact among others, last", {"readme.007", "ReadMe.007", "README.007"}, "README.007"},
      {"exact among others, first", {"README.007", "readme.007"}, "README.007"},
      {"first in byte order", {"readme.007", "rEADME.007", "ReadMe.007"}, "ReadMe.007"},
      {"other names do not count", {"README.00", "README.0077", "README_007", "FILE1.007"}, nullptr},
      {"non-ASCII bytes have no case", {"README.007\xc3\xa9", "R\xc3\x89" "ADME.007"}, nullptr},
      {"no names", {}, nullptr},
      // A folder, a FIFO or a dangling link in the exact name's place is no
      // file: the name in another case stands for it, as on DOS.
      {"exact name no file", {{"README.007", NoFile}, {"readme.007"}}, "readme.007"},
      {"the first in byte order no file",
       {{"ReadMe.007", NoFile}, {"readme.007"}, {"rEADME.007", NoFile}}, "readme.007"},
      {"none a file", {{"README.007", NoFile}, {"readme.007", NoFile}}, nullptr},
  };
  for (const auto& c : cases) {
    const std::vector<Name> reversed(c.names.rbegin(), c.names.rend());
    for (const auto* order : {&c.names, &reversed}) {
      const char* chosen = Chosen("README.007", *order);
      if (c.chosen == nullptr) {
        EXPECT_EQ(chosen, nullptr) << c.name;
      } else {
        EXPECT_STREQ(chosen, c.chosen) << c.name;
      }
    }
  }
}

TEST(NameCase, OnlyAsciiLettersFoldAndLengthsMustAgree) {
  EXPECT_TRUE(SameNameIgnoringCase("BBSLIST.FRM", "bbslist.frm"));
  EXPECT_FALSE(SameNameIgnoringCase("FILE1.007", "FILE1.007 "));
  EXPECT_FALSE(SameNameIgnoringCase("FILE1.007", "FILE1.00"));
  EXPECT_FALSE(SameNameIgnoringCase("A[", "a{"));  // '[' and '{' differ by 32, yet are no letters
}

}  // namespace
