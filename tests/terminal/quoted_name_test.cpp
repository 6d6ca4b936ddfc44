// Names as messages show them: printable UTF-8 text as is, every other byte
// as a backslash and three octal digits, the whole cut short with "..." and
// never inside an escape or a character when it does not fit.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "terminal/quoted_name.h"

namespace {

struct NameCase {
  const char* Name;
  const char* Shown;
};

std::string Shown(const char* name, std::size_t capacity = QuotedNameSize) {
  char text[QuotedNameSize];
  return QuoteName(name, text, capacity);
}

class QuotedName : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr); }
  void TearDown() override { std::setlocale(LC_CTYPE, "C"); }
};

TEST_F(QuotedName, PrintableTextAsIsEveryOtherByteEscaped) {
  constexpr NameCase Cases[] = {
      {"issue/7 -- Zantrel Oskin", "issue/7 -- Zantrel Oskin"},
      {"caf\xC3\xA9 \xE2\x95\x94\xF0\x9F\x93\x80", "caf\xC3\xA9 \xE2\x95\x94\xF0\x9F\x93\x80"},
      {"\x1B]52;c;SGVsbG8=\x07", "\\033]52;c;SGVsbG8=\\007"},  // OSC 52, ended by BEL
      {"a\tb\nc\rd\x7F", "a\\011b\\012c\\015d\\177"},
      {"\xC2\x9B" "2J", "\\302\\2332J"},     // C1 CSI as UTF-8
      {"\x9B" "2J", "\\2332J"},              // CSI as a lone byte
      {"\xFF\xFE", "\\377\\376"},            // no UTF-8 at all
      {"\xC3", "\\303"},                     // a sequence cut short at the end
      {"\xC3(", "\\303("},                   // a lead byte without its continuation
      {"\xC0\xAF", "\\300\\257"},            // an overlong '/'
      {"\xED\xA0\x80", "\\355\\240\\200"},   // a surrogate
      {"\xF4\x90\x80\x80", "\\364\\220\\200\\200"},  // beyond U+10FFFF
      {"a\xE2\x80\xAE" "cba", "a\\342\\200\\256cba"},  // right-to-left override
      {"back\\slash", "back\\\\slash"},
      {"", ""},
  };
  for (const NameCase& name : Cases) EXPECT_EQ(Shown(name.Name), name.Shown) << name.Shown;
}

TEST_F(QuotedName, OutsideAUtf8LocaleEveryHighByteIsEscaped) {
  std::setlocale(LC_CTYPE, "C");
  EXPECT_EQ(Shown("caf\xC3\xA9 \x1B[m"), "caf\\303\\251 \\033[m");
}

// Cut where the whole no longer fits, with room for the mark: never half an
// escape or half a character.
TEST_F(QuotedName, CutShortWholeAndMarked) {
  constexpr struct {
    const char* Name;
    std::size_t Capacity;
    const char* Shown;
  } Cases[] = {
      {"abcde", 6, "abcde"},             // fits exactly: no mark
      {"abcdef", 6, "ab..."},
      {"a\x1B" "bcdef", 8, "a..."},      // \033 would not leave room for the mark
      {"a\x1B" "bcdef", 9, "a\\033..."},
      {"\xC3\xA9\xC3\xA9\xC3\xA9", 6, "\xC3\xA9..."},
      {"abcdef", 3, ".."},
      {"abcdef", 1, ""},
  };
  for (const auto& name : Cases) {
    EXPECT_EQ(Shown(name.Name, name.Capacity), name.Shown) << name.Name << " in " << name.Capacity;
  }
}

std::string Repeated(const std::string& piece, int count) {
  std::string text;
  for (int n = 0; n < count; ++n) text += piece;
  return text;
}

// A message shows at most 255 bytes of a name, as the browser edition does:
// a longer one keeps what fits in 252 and ends in "...".
TEST_F(QuotedName, LongerThan255BytesShownIsCutAndMarked) {
  const std::string x = "x", e = "\xC3\xA9";  // e: two bytes
  const struct {
    std::string Name;
    std::string Shown;
  } Cases[] = {
      {Repeated(x, 255), Repeated(x, 255)},
      {Repeated(x, 256), Repeated(x, 252) + "..."},
      {Repeated(x, 60000), Repeated(x, 252) + "..."},
      {Repeated(x, 251) + e + "yyyy", Repeated(x, 251) + "..."},  // never half a character
      {Repeated(x, 250) + e + "yyyy", Repeated(x, 250) + e + "..."},
      {Repeated(x, 249) + "\x1B" + "yyyy", Repeated(x, 249) + "..."},  // nor half an escape
      {Repeated(x, 248) + "\x1B" + "yyyy", Repeated(x, 248) + "\\033..."},
      {Repeated(x, 200) + Repeated("\x1B", 20), Repeated(x, 200) + Repeated("\\033", 13) + "..."},
  };
  for (const auto& name : Cases) {
    EXPECT_EQ(Shown(name.Name.c_str()), name.Shown) << name.Name.size() << " bytes";
  }
}

}  // namespace
