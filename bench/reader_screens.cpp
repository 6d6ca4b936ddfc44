/*
 * Sets up the files, expected screens and key sequences with which the figures drive ZOP and less.
 * The screen functions return tests to hand to WaitForScreen, and the page tests work out their
 * text from line numbers before any key is sent. The ZOP steps depend on their order: StartZop,
 * PassTitle, ReachMenu, then QuitZop once a file is open. Each step waits for the screen that the
 * next one needs.
 */
#include "bench/reader_screens.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "bench/bench_files.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::u32string TitleInitial = U"Z";
const std::u32string TitlePromptText = U"Press ANY KEY to continue...";
const std::u32string MidPrompt = U"Press \"C\" to continue, \"E\" to Exit file or \"P\" to Print file...";
const std::u32string EndPrompt = U"Press \"E\" to Exit file or \"P\" to Print file...";
const std::u32string StatusLine = U"File being viewed -- FILE1.007";
const std::string MenuMark = "Exit the ZOP User Interface";

// Widens byte by byte, which is right only for ASCII.
std::u32string Wide(const std::string& ascii) { return std::u32string(ascii.begin(), ascii.end()); }

// The rows a frame must show, worked out before the key that brings it.
struct ExpectedRow {
  int Row;
  std::u32string Text;
};

// The returned test owns its rows, so it can outlive the function that built them. Rows not listed
// are not looked at.
ScreenTest Shows(std::vector<ExpectedRow> rows) {
  return [rows = std::move(rows)](const VtScreen& screen) {
    for (const auto& expected : rows) {
      if (!VtRowIs(screen, expected.Row, expected.Text)) return false;
    }
    return true;
  };
}

}  // namespace

std::string MakeIssueDirectory(const std::string& file) {
  std::string pattern = BenchDirectory() + "/issue-XXXXXX";
  // mkdtemp writes the unique name over the X's in place, so pattern holds the real path
  // afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make an issue directory");
  std::string directory = pattern;
  std::error_code error;
  // A link gives the file its fixed name without copying it. Hard links can't cross file systems,
  // hence the symbolic one as a fallback; it stores the path as given, so a relative one would be
  // looked up from the new directory.
  std::filesystem::create_hard_link(file, directory + "/FILE1.007", error);
  if (error) std::filesystem::create_symlink(file, directory + "/FILE1.007");
  std::ofstream(directory + "/README.007", std::ios::binary) << "Benchmark issue.\r\nThree lines.\r\nEnd.\r\n";
  return directory;
}

// Removes the links, not the file they lead to: remove_all does not follow symbolic links.
void RemoveIssueDirectory(const std::string& directory) { std::filesystem::remove_all(directory); }

ScreenTest ZopTitleStarted() {
  return [](const VtScreen& screen) { return VtTextAt(screen, 25, 8, TitleInitial); };
}

ScreenTest ZopTitlePrompt() {
  // The position is column, then row: column 26 of row 25, the last of the screen.
  return [](const VtScreen& screen) { return VtTextAt(screen, 26, 25, TitlePromptText); };
}

ScreenTest ZopMenu() {
  return [](const VtScreen& screen) { return VtRowText(screen, 23).find(MenuMark) != std::string::npos; };
}

ScreenTest ZopFileEnd() {
  // The end prompt alone is not enough, since ReachMenu meets the same prompt after the editorial.
  // The status line in row 1 tells the viewed file apart.
  return [](const VtScreen& screen) {
    return VtRowIs(screen, 1, StatusLine) && VtTextAt(screen, 18, 25, EndPrompt);
  };
}

ScreenTest ZopPage(std::uint64_t firstLine) {
  std::vector<ExpectedRow> rows = {{2, U""}, {24, U""}, {25, std::u32string(9, U' ') + MidPrompt}};
  for (int i = 0; i < ZopPageLines; ++i) rows.push_back({3 + i, Wide(NumberedLine(firstLine + i))});
  return Shows(std::move(rows));
}

std::uint64_t ZopPageTextBytes(std::uint64_t firstLine) {
  std::uint64_t bytes = 0;
  for (int i = 0; i < ZopPageLines; ++i) bytes += NumberedLine(firstLine + i).size();
  return bytes;
}

ScreenTest LessPage(std::uint64_t firstLine, const std::u32string& prompt) {
  // less has no header, so its text starts in row 1.
  std::vector<ExpectedRow> rows = {{25, prompt}};
  for (int i = 0; i < LessPageLines; ++i) rows.push_back({1 + i, Wide(NumberedLine(firstLine + i))});
  return Shows(std::move(rows));
}

ScreenTest LessPrompt(const std::u32string& prompt) { return Shows({{25, prompt}}); }

void StartZop(PtySession& session, const std::string& zop, const std::string& directory,
              const std::string& archive) {
  std::vector<std::string> arguments = {zop};
  if (!archive.empty()) arguments.push_back(archive);
  StartSession(session, "zop", arguments, directory);
  WaitForScreen(session, ZopTitleStarted(), 10, "the title's first frame");
}

double PassTitle(PtySession& session) {
  // The clock starts at the call, so call this straight after StartZop, which returns as soon as
  // the first frame is seen.
  auto firstFrame = Clock::now();
  WaitForScreen(session, ZopTitlePrompt(), 15, "the title's prompt");
  return MillisecondsSince(firstFrame);
}

void ReachMenu(PtySession& session) {
  // Needs the title's prompt on the screen, where any key goes on.
  SendKeys(session, " ");
  WaitForScreen(session, [](const VtScreen& screen) { return VtTextAt(screen, 18, 25, EndPrompt); }, 10,
                "the editorial's end prompt");
  SendKeys(session, "E");
  WaitForScreen(session, ZopMenu(), 10, "the menu");
}

long QuitZop(PtySession& session) {
  // Call with a file open: "E" leaves it for the menu, and "*" is sent only once the menu shows.
  // Returns the peak memory in KiB from EndSession.
  SendKeys(session, "E");
  WaitForScreen(session, ZopMenu(), 120, "the menu after the file");
  return EndSession(session, "*", 10);
}

// Unlike StartZop, this returns without waiting for a screen; the caller waits with LessPage or
// LessPrompt.
void StartLess(PtySession& session, const std::string& directory, bool binary) {
  StartSession(session, "less", {"less", "FILE1.007"}, directory,
               binary ? std::vector<std::string>{"LESSCHARSET=ascii"} : std::vector<std::string>{});
}
