/*
 * Sorts the arguments into a name to read, a text to print or a refusal. ReadCommandLine hands the
 * last two to Show and Refuse, which write the message and return false, so that their result
 * passes straight on as its own. Besides a leading "--", one argument at most is taken.
 */
#include "terminal/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "terminal/exit_codes.h"
#include "terminal/quoted_name.h"
#include "zop_version.h"

namespace {

constexpr char HelpText[] =
    "Usage: zop [DIRECTORY | ARCHIVE | --help | --version]\n"
    "Reads issue 7 of the disk magazine Zantrel Oskin Pelvane on an 80x25 terminal:\n"
    "the title, the editorial, the menu of the issue's files, a pager and printing.\n"
    "\n"
    "  DIRECTORY     read the issue from DIRECTORY instead of the current directory\n"
    "                (the package installs a sample issue in /usr/share/zop/issue)\n"
    "  ARCHIVE       read the issue from an archive (ZIP, 7z, tar, tar.gz, tar.bz2,\n"
    "                tar.xz), at its top or in the one folder in it with README.007,\n"
    "                without unpacking it\n"
    "  -h, --help    show this help and exit\n"
    "  --version     show the name and version and exit\n"
    "  --            end of the options: the name after it is read as DIRECTORY or\n"
    "                ARCHIVE even when it starts with '-'\n"
    "\n"
    "The issue's files are found whatever the case of their names.\n"
    "The printer is chosen by the environment variable ZOP_PRINTER.\n"
    "Keys, printing and exit codes: man zop\n";

constexpr char UsageLine[] = "zop: usage: zop [DIRECTORY | ARCHIVE | --help | --version]\n";

// Writes the help or the version; a failed write is an error, not a success.
bool Show(const char* text, int* exitCode) {
  std::fputs(text, stdout);
  if (std::fflush(stdout) != 0) {
    // Kept before fprintf and strerror run, since either may change errno and the exit code still
    // needs it.
    int error = errno;
    std::fprintf(stderr, "zop: cannot write to standard output: %s\n", std::strerror(error));
    *exitCode = error;
  }
  // False after a good write too, as the reader is not to run; *exitCode then keeps the 0 set by
  // ReadCommandLine.
  return false;
}

bool Refuse(const char* problem, const char* argument, int* exitCode) {
  char shown[QuotedNameSize];
  std::fprintf(stderr, "zop: %s '%s'\n%s", problem, QuoteName(argument, shown, sizeof shown),
               UsageLine);
  *exitCode = UsageErrorExitCode;
  return false;
}

}  // namespace

bool ReadCommandLine(int argc, const char* const* argv, const char** issue, int* exitCode) {
  *exitCode = 0;
  *issue = nullptr;
  // "--" ends the options: what follows is the folder or archive, even when
  // its name starts with '-'.
  bool optionsEnded = argc > 1 && std::strcmp(argv[1], "--") == 0;
  // For "zop -- -x" first is 2, so "-x" is taken as the issue; for "zop -x" it is 1.
  int first = optionsEnded ? 2 : 1;
  // Both "zop" and "zop --" end here, with *issue still null.
  if (argc <= first) return true;
  const char* argument = argv[first];
  // Checked ahead of the options, so "zop --help x" is refused over "x" and shows no help.
  if (argc > first + 1) return Refuse("unexpected argument", argv[first + 1], exitCode);
  if (!optionsEnded && (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0)) {
    return Show(HelpText, exitCode);
  }
  if (!optionsEnded && std::strcmp(argument, "--version") == 0) {
    return Show(ZOP_NAME " " ZOP_VERSION "\n", exitCode);
  }
  // A lone "-" is refused here as well.
  if (!optionsEnded && argument[0] == '-') return Refuse("unknown option", argument, exitCode);
  *issue = argument;
  return true;
}
