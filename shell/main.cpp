// zop: the reader of issue 7 of Zantrel Oskin Pelvane, on a terminal.
#include <clocale>
#include <cstdio>

#include "console/program_end.h"
#include "shell/command_line.h"
#include "shell/reader_run.h"
#include "terminal/terminal_backend.h"

int main(int argc, char** argv) {
  int exitCode = 0;
  if (!ReadCommandLine(argc, argv, &exitCode)) return exitCode;
  // Must come before OpenTerminal, which asks nl_langinfo for the character set; that answer
  // follows the environment only after this call.
  std::setlocale(LC_ALL, "");
  char reason[160];
  if (!OpenTerminal(reason, sizeof reason)) {
    std::fprintf(stderr, "zop: %s\n", reason);
    return TerminalRefusedExitCode;
  }
  exitCode = RunReader(TerminalBackend);
  CloseTerminal();
  // Written after CloseTerminal, once the terminal is back in its former state.
  if (LastMessage()[0] != '\0') std::fprintf(stderr, "zop: %s\n", LastMessage());
  return exitCode;
}
