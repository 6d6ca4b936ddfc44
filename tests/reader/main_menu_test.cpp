// The menu through whole runs on the test console: the page, its keys, the
// files they open, and the keys that must never choose anything.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "reader/menu_page.h"
#include "support/test_support.h"

namespace {

constexpr const char* IssueFiles[] = {
    "README.007",  "FILE1.007",   "FILE2.007",   "FILE3.007", "FILE4.007", "FILE5.007",
    "FILE6.007",   "CONTACT.007", "DISTRIB.007", "BBSLIST.FRM",
};

// Every file of the issue, short enough to end on its first page.
class Menu : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : IssueFiles) {
      directory.Write(name, std::string("This is ") + name + "\r\nThe end.\r\n");
    }
  }
  IssueDirectory directory;
};

// Keys are typed a second apart, from a time when the title page already
// waits for a key. The first ends the title page (the short editorial drops
// it at its end), the second leaves the editorial, and the rest, one group of
// bytes at a time, are the ones given here.
constexpr std::int64_t FirstKeyMs = 5100;
constexpr std::int64_t KeyGapMs = 1000;

std::int64_t TimeOfKey(std::size_t n) { return FirstKeyMs + KeyGapMs * static_cast<std::int64_t>(n + 2); }

int RunFromMenu(const std::vector<std::string>& groups) {
  std::vector<ScriptedKey> script = {{FirstKeyMs, ' '}, {FirstKeyMs + KeyGapMs, 'E'}};
  for (std::size_t n = 0; n < groups.size(); ++n) {
    for (char key : groups[n]) script.push_back({TimeOfKey(n), static_cast<std::uint8_t>(key)});
  }
  return RunWithKeys(script);
}

// The screen when the first key of group n was read.
const ScreenModel* ScreenAtKey(std::size_t n) {
  for (const ScreenSnapshot& read : TestConsole.KeyReads) {
    if (read.AtMs == TimeOfKey(n)) return &read.Model;
  }
  return nullptr;
}

bool ShowsTheMenu(const ScreenModel* screen) {
  return screen != nullptr && std::memcmp(screen->Page, MenuPage.data(), MenuPage.size()) == 0 &&
         !screen->CursorVisible;
}

std::string Padded(const std::string& text) { return text + std::string(80 - text.size(), ' '); }

// The pager on this file: its name in the status line, its first line on row 3.
::testing::AssertionResult ShowsTheFile(const ScreenModel* screen, const std::string& file) {
  if (screen == nullptr) return ::testing::AssertionFailure() << "no key was read then";
  std::string status = RowText(*screen, 1), first = RowText(*screen, 3);
  if (status != Padded("File being viewed -- " + file) || first != Padded("This is " + file)) {
    return ::testing::AssertionFailure() << "status line \"" << status << "\", row 3 \"" << first << "\"";
  }
  return ::testing::AssertionSuccess();
}

TEST_F(Menu, EachKeyOfTheTableOpensItsFile) {
  struct Case {
    const char* key;
    const char* file;
  } cases[] = {
      {"A", "FILE1.007"},   {"B", "FILE2.007"},   {"C", "FILE3.007"},  {"D", "FILE4.007"},
      {"E", "FILE5.007"},   {"F", "FILE6.007"},   {"a", "FILE1.007"},  {"b", "FILE2.007"},
      {"c", "FILE3.007"},   {"d", "FILE4.007"},   {"e", "FILE5.007"},  {"f", "FILE6.007"},
      {"!", "CONTACT.007"}, {"@", "DISTRIB.007"}, {"#", "README.007"}, {"%", "BBSLIST.FRM"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(RunFromMenu({c.key, "E", "*"}), 0) << c.key;
    EXPECT_TRUE(ShowsTheMenu(ScreenAtKey(0))) << c.key << ": the menu waits for the key";
    EXPECT_TRUE(ShowsTheFile(ScreenAtKey(1), c.file)) << c.key;
    EXPECT_TRUE(ShowsTheMenu(ScreenAtKey(2))) << c.key << ": the whole menu again after E";
  }
}

TEST_F(Menu, KeysOutsideTheTableRepaintTheMenuAndWait) {
  const char* keys[] = {"1", "G", "z", "P", "\r", "\x1b", " ", "$", "^", "\x08"};
  for (const char* key : keys) {
    ASSERT_EQ(RunFromMenu({key, "*"}), 0) << int(key[0]) << ": a file was opened";
    EXPECT_TRUE(ShowsTheMenu(ScreenAtKey(1))) << int(key[0]);
    EXPECT_EQ(TestConsole.KeyReads.size(), 4u) << int(key[0]);
  }
}

TEST_F(Menu, ExtendedKeysSelectNothingEvenWithATableScanCode) {
  struct Case {
    const char* name;
    std::string codes;
  } cases[] = {
      {"Alt+F gives 21h, the code of !", std::string("\0\x21", 2)},
      {"Alt+H gives 23h, the code of #", std::string("\0\x23", 2)},
      {"Alt+K gives 25h, the code of %", std::string("\0\x25", 2)},
      {"F6 gives 40h, the code of @", std::string("\0\x40", 2)},
      {"cursor down gives 50h", std::string("\0P", 2)},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(RunFromMenu({c.codes, "*"}), 0) << c.name << ": a file was opened";
    EXPECT_TRUE(ShowsTheMenu(ScreenAtKey(1))) << c.name;
  }
}

TEST_F(Menu, KeysTypedDuringAnArticleNeverReachTheMenu) {
  directory.Write("FILE6.007", NumberedLines(30));
  struct Case {
    const char* name;
    std::vector<std::string> groups;
  } cases[] = {
      {"typed with E at the end prompt", {"b", "Ea", "*"}},
      {"typed with E at a mid-file prompt", {"f", "E#", "*"}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(RunFromMenu(c.groups), 0) << c.name << ": a typed-ahead key chose a file";
    EXPECT_TRUE(ShowsTheMenu(ScreenAtKey(2))) << c.name << ": the menu waits for the last *";
  }
}

TEST_F(Menu, StarAsTheFirstKeyEndsTheRunAtOnce) {
  ASSERT_EQ(RunFromMenu({"*"}), 0);
  EXPECT_EQ(TestConsole.KeyReads.size(), 3u);
  EXPECT_TRUE(ShowsTheMenu(ScreenAtKey(0)));
  for (int row = 1; row <= ScreenRows; ++row) {
    EXPECT_EQ(RowText(Screen, row), Padded("")) << "row " << row;
    for (int column = 1; column <= ScreenColumns; ++column) {
      EXPECT_EQ(AttributeAt(Screen, column, row) & 0x70, 0) << column << "," << row << " on black";
    }
  }
  EXPECT_TRUE(Screen.CursorVisible);
  EXPECT_EQ(Screen.CursorColumn, 1);
  EXPECT_EQ(Screen.CursorRow, 1);
}

TEST_F(Menu, HashShowsTheEditorialAgain) {
  ASSERT_EQ(RunFromMenu({"#", "E", "#", "E", "*"}), 0);
  EXPECT_TRUE(ShowsTheFile(ScreenAtKey(1), "README.007"));
  EXPECT_TRUE(ShowsTheFile(ScreenAtKey(3), "README.007"));
  EXPECT_TRUE(ShowsTheMenu(ScreenAtKey(4)));
}

TEST_F(Menu, MissingTableFileEndsTheRunThroughMissingFile) {
  std::remove(directory.Path("FILE3.007").c_str());
  ASSERT_EQ(RunFromMenu({"c", "*"}), 0);
  EXPECT_EQ(ScreenAtKey(1), nullptr) << "the menu does not come back";
  EXPECT_EQ(RowText(Screen, 2), Padded("Invalid or Missing File FILE3.007..."));
  EXPECT_TRUE(Screen.CursorVisible);
}

}  // namespace
