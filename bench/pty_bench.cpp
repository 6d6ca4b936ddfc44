// The whole-program benchmark: ZOP and less on the same files, in 80x25
// pseudo-terminals, in one run, printed as one table.
//
//   zop_pty_bench [--quick] [--only WORD] [path to zop]
//
// --only runs the figures whose name holds WORD (for working on one).
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "bench/figures.h"

#ifndef ZOP_PROGRAM
// A name without a slash is looked up along PATH by execvpe when the session starts, so the
// default needs no full path.
#define ZOP_PROGRAM "zop"
#endif
#ifndef ZOP_BENCH_BUILD
#define ZOP_BENCH_BUILD ""
#endif

namespace {

// Runs the command through the shell and keeps its first line of output, at most 255 characters,
// with the trailing newline and spaces cut off. The result is empty when the pipe can't be opened
// or nothing is printed.
std::string FirstLineOf(const char* command) {
  std::string line;
  if (std::FILE* pipe = popen(command, "r")) {
    char text[256];
    if (std::fgets(text, sizeof text, pipe)) line = text;
    pclose(pipe);
  }
  while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
  return line;
}

std::string ProcessorName() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  for (std::string line; std::getline(cpuinfo, line);) {
    // A line such as "model name : X" gives "X": the colon and the one space after it are skipped.
    if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
  }
  return "unknown processor";
}

std::string SelfPath() {
  char path[4096];
  // readlink adds no terminating zero, so the string is built from the returned length.
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : "zop_pty_bench";
}

std::vector<std::string> Heading(const BenchRun& run) {
  utsname system{};
  uname(&system);
  char date[32];
  std::time_t now = std::time(nullptr);
  std::strftime(date, sizeof date, "%Y-%m-%d %H:%M UTC", std::gmtime(&now));
  return {
      std::string("ZOP against less") + (run.Quick ? " (quick run: fewer repetitions, smaller files)" : ""),
      "machine: " + std::to_string(std::thread::hardware_concurrency()) + " cores, " + ProcessorName() +
          ", Linux " + system.release,
      std::string("zop: ") + run.Zop + ", built by " + __VERSION__ + ", " + ZOP_BENCH_BUILD,
      "less: " + FirstLineOf("less --version"),
      "terminal: 80x25 pty, TERM=xterm-256color; pairs alternate ZOP and less",
      std::string("run: ") + date + "; MB are 10^6 bytes; the Met column is worked out from the goals in this run",
  };
}

}  // namespace

int main(int argc, char** argv) {
  // Handled before the option loop, which would answer this word with the usage text.
  if (argc == 3 && std::strcmp(argv[1], "--echo-floor") == 0) return EchoFloor(argv[2]);
  BenchRun run;
  run.Zop = ZOP_PROGRAM;
  run.Self = SelfPath();
  const char* only = "";
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0) {
      run.Quick = true;
    } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
      // Taking the next argument here lets WORD itself begin with a dash. A last "--only" with
      // nothing after it falls through to the usage text.
      only = argv[++i];
    } else if (argv[i][0] != '-') {
      // A bare name given here therefore means a file in the current directory, not one found
      // along PATH as with the default.
      run.Zop = std::filesystem::absolute(argv[i]);  // the programs start in other directories
    } else {
      std::fprintf(stderr, "usage: %s [--quick] [--only WORD] [path to zop]\n", argv[0]);
      return 2;
    }
  }
  // A figure that fails leaves a row that says so; the others still run.
  const struct {
    const char* Name;
    void (*Measure)(BenchRun&);
  } figures[] = {
      {"page turns, typed ahead, idle, title prompt", PagingFigures},
      {"start to first frame", StartFigures},
      {"peak memory", MemoryFigures},
      {"peak memory from an archive", ArchiveFigures},
      {"archives: hostile starts, stop keys, the 10 MB article", ArchiveStartFigures},
      {"line reading", LineReadingFigures},
      {"title length", TitleLengthFigure},
  };
  for (const auto& figure : figures) {
    // The match is on part of the name and minds case: "--only archive" runs both "peak memory
    // from an archive" and "archives: hostile starts...".
    if (std::strstr(figure.Name, only) == nullptr) continue;
    std::fprintf(stderr, "zop_pty_bench: %s\n", figure.Name);
    try {
      figure.Measure(run);
    } catch (const std::exception& failure) {
      std::fprintf(stderr, "zop_pty_bench: %s\n", failure.what());
      // A timeout's message carries the whole screen after its first newline. That goes to stderr
      // above, while the table row takes only the first line.
      std::string reason = failure.what();
      run.Rows.push_back({std::string(figure.Name) + ": failed (" + reason.substr(0, reason.find('\n')) + ")",
                          "", "", "", "", "no"});
    }
  }
  // The heading is built after the figures have run, so its date is the end of the run.
  PrintTable(Heading(run), run.Rows);
  return 0;
}
