// What the driver waits for on the screens of ZOP and of less, and how it
// brings ZOP from its start to the first page of a file: through the title,
// out of the editorial and in at the menu, as a reader would.
#pragma once

#include <cstdint>
#include <string>

#include "bench/pty_session.h"

constexpr int ZopPageLines = 21;
constexpr int LessPageLines = 24;

// A temporary issue directory: the file as FILE1.007 (a link, not a copy)
// and an editorial short enough to end on its first page. Returns its path.
std::string MakeIssueDirectory(const std::string& file);
void RemoveIssueDirectory(const std::string& directory);

ScreenTest ZopTitleStarted();
ScreenTest ZopTitlePrompt();
ScreenTest ZopMenu();
ScreenTest ZopFileEnd();  // the end prompt under the status line of FILE1.007
// A page of a numbered file: lines firstLine.. on rows 3 to 23, the mid-file prompt.
ScreenTest ZopPage(std::uint64_t firstLine);
// The text bytes of that page.
std::uint64_t ZopPageTextBytes(std::uint64_t firstLine);

// A screen of a numbered file in less: lines firstLine.. on rows 1 to 24 and
// the prompt on row 25.
ScreenTest LessPage(std::uint64_t firstLine, const std::u32string& prompt);
ScreenTest LessPrompt(const std::u32string& prompt);
const std::u32string LessFirstPrompt = U"FILE1.007";
const std::u32string LessLaterPrompt = U":";
const std::u32string LessEndPrompt = U"(END)";

// Starts ZOP in the issue directory (on the archive, when one is named) and
// waits for its first frame.
void StartZop(PtySession& session, const std::string& zop, const std::string& directory,
              const std::string& archive = "");
// From the first frame: waits for the title's prompt and returns the title's
// length in milliseconds, first frame to prompt.
double PassTitle(PtySession& session);
// From the title's prompt: a key, E at the editorial's end, the menu.
void ReachMenu(PtySession& session);
// From ZOP at a prompt of FILE1.007: E, then * at the menu. Returns peak RSS in KiB.
long QuitZop(PtySession& session);

// less on FILE1.007. A binary file is shown in ASCII (<XX> for a high
// byte), so that the screen emulator and less agree on every glyph's width.
void StartLess(PtySession& session, const std::string& directory, bool binary = false);
