// zop: the reader of issue 7 of Zantrel Oskin Pelvane, on a terminal.
#include <clocale>
#include <cstdio>

#include "console/program_end.h"
#include "terminal/terminal_backend.h"
#include "shell/reader_run.h"

int main() {
  std::setlocale(LC_ALL, "");
  char reason[160];
  if (!OpenTerminal(reason, sizeof reason)) {
    std::fprintf(stderr, "zop: %s\n", reason);
    return TerminalRefusedExitCode;
  }
  int exitCode = RunReader(TerminalBackend);
  CloseTerminal();
  if (LastMessage()[0] != '\0') std::fprintf(stderr, "%s\n", LastMessage());
  return exitCode;
}
