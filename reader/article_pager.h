// The article pager: one text file of the issue, 21 lines a page, under a
// status line that names it, with the prompts on the bottom row.
#pragma once

#include <cstddef>
#include <cstdint>

// Shows ShellState.CurrentFile until the reader presses E.
void ViewFile();

// Reports ShellState.CurrentFile as invalid or missing and ends the run.
[[noreturn]] void MissingFile();

// Where the reader is, for a realisation that shows it (the web page's
// address): the file in the pager and its page, from 1; FileLength is 0
// while no file is in view.
struct ReadingPlace {
  const std::uint8_t* File;
  std::size_t FileLength;
  int Page;
};
ReadingPlace CurrentReadingPlace();
