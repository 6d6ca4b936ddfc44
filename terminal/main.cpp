// zop: the reader of issue 7 of Zantrel Oskin Pelvane, on a terminal.
#include <clocale>
#include <cstdio>
#include <cstring>

#include "dos/program_end.h"
#include "reader/reader_run.h"
#include "terminal/backend.h"
#include "terminal/command_line.h"
#include "terminal/exit_codes.h"
#include "terminal/issue_source.h"
#include "terminal/printer/printer_device.h"

int main(int argc, char** argv) {
  // The character set first: a name in a message shows as UTF-8 text only
  // where the locale's is UTF-8.
  std::setlocale(LC_CTYPE, "");
  int exitCode = 0;
  const char* issue;
  if (!ReadCommandLine(argc, argv, &issue, &exitCode)) return exitCode;
  if (!OpenIssue(issue, &exitCode)) return exitCode;
  std::setlocale(LC_ALL, "");
  // The reports stay in glibc's own words, whatever the locale.
  DescribeSystemError = strerrordesc_np;
  char reason[160];
  if (!OpenTerminal(reason, sizeof reason)) {
    std::fprintf(stderr, "zop: %s\n", reason);
    return TerminalRefusedExitCode;
  }
  exitCode = RunReader(TerminalBackend, TerminalPrinterPort);
  CloseTerminal();
  if (LastMessage()[0] != '\0') std::fprintf(stderr, "zop: %s\n", LastMessage());
  return exitCode;
}
