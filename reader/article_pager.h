// The article pager: one text file of the issue, 21 lines a page, under a
// status line that names it, with the prompts on the bottom row.
#pragma once

// Shows ShellState.CurrentFile until the reader presses E.
void ViewFile();

// Reports ShellState.CurrentFile as invalid or missing and ends the run.
[[noreturn]] void MissingFile();
