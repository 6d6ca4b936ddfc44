// The archives' figures, side by side in one run: the start on hostile
// archives against bsdtar -tf, the break key and Ctrl+Z while a long entry is
// passed over, and a 10 MB article read from its folder, a tar.gz and a 7z.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "bench/bench_files.h"
#include "bench/figures.h"
#include "bench/reader_screens.h"

namespace {

using Clock = std::chrono::steady_clock;

struct QuietRun {
  double Seconds;
  long PeakKib;
  int ExitCode;
};

// Runs the command with no terminal: standard input, output and error on
// /dev/null. The peak memory is GNU time's %M (ru_maxrss), taken by time
// itself, whose own small size is all that a fork carries over, not the
// driver's.
QuietRun RunQuietly(const std::vector<std::string>& command) {
  std::string report = BenchDirectory() + "/time-report";
  std::vector<std::string> arguments = {"/usr/bin/time", "-f", "%M", "-o", report};
  arguments.insert(arguments.end(), command.begin(), command.end());
  std::vector<char*> argv;
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  auto start = Clock::now();
  pid_t child = fork();
  if (child == 0) {
    int null = open("/dev/null", O_RDWR);
    for (int descriptor : {0, 1, 2}) dup2(null, descriptor);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  double seconds = MillisecondsSince(start) / 1000;
  long peak = 0;
  std::string line;
  for (std::ifstream in(report); std::getline(in, line);) {
    if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) peak = std::stol(line);
  }
  return {seconds, peak, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

std::string Megabytes(double kibibytes) { return Fixed(kibibytes * 1024 / 1e6, 1); }

void HostileStarts(BenchRun& run, int runs) {
  const struct {
    std::string Name;
    std::string Path;
  } archives[] = {
      {"streamed ZIP, 8 entries of 255 MiB of zeros stating no size", StreamedZeroZip(8)},
      {"7z of " + std::string(run.Quick ? "200,000" : "2,000,000") + " empty entries",
       ManyEntrySevenZip(run.Quick ? 200000 : 2000000)},
      {"tar.xz of the issue and 1015 MiB of zeros (within the limits)", ZerosBeforeFileOneTarXz()},
  };
  QuietRun floor = RunQuietly({"true"});
  for (const auto& hostile : archives) {
    std::vector<double> zopSeconds, tarSeconds, zopKib, tarKib, ratios;
    int exitCode = 0;
    for (int i = 0; i < runs; ++i) {
      QuietRun zop = RunQuietly({run.Zop, hostile.Path});
      QuietRun tar = RunQuietly({"bsdtar", "-tf", hostile.Path});
      exitCode = zop.ExitCode;
      zopSeconds.push_back(zop.Seconds);
      tarSeconds.push_back(tar.Seconds);
      zopKib.push_back(static_cast<double>(zop.PeakKib));
      tarKib.push_back(static_cast<double>(tar.PeakKib));
    }
    ratios = PairRatios(zopSeconds, tarSeconds);
    double memoryRatio = Median(zopKib) / Median(tarKib);
    bool refusedAtOnce = exitCode == 203 && Median(zopSeconds) <= 1;
    bool met = refusedAtOnce || (Median(ratios) <= 1.5 && memoryRatio <= 1.5);
    std::string outcome = exitCode == 203 ? "refused (203)" : "read (exit " + std::to_string(exitCode) + ", no terminal)";
    run.Rows.push_back({"start on a " + hostile.Name + ", " +
                            Fixed(static_cast<double>(std::filesystem::file_size(hostile.Path)) / 1e3, 0) +
                            " KB: s, peak MB (ru_maxrss; true: " + Megabytes(static_cast<double>(floor.PeakKib)) +
                            "); zop " + outcome + "; less column: bsdtar -tf; median (min-max) of " +
                            std::to_string(runs),
                        MedianAndRange(zopSeconds, 3) + ", " + Megabytes(Median(zopKib)) + " MB",
                        MedianAndRange(tarSeconds, 3) + ", " + Megabytes(Median(tarKib)) + " MB",
                        MedianAndRange(ratios, 2) + ", memory " + Fixed(memoryRatio, 2),
                        "<= 1.5 x bsdtar (time and memory), or refused within 1 s", YesNo(met)});
  }
}

// From the menu of the tar.xz whose FILE1.007 lies behind 1015 MiB of zeros:
// A, then the key, and the time until the program has ended (Ctrl+C) or
// stopped (Ctrl+Z).
double StopKeyAfterLetter(BenchRun& run, const std::string& directory, const std::string& archive, char key) {
  PtySession zop;
  StartZop(zop, run.Zop, directory, archive);
  PassTitle(zop);
  ReachMenu(zop);
  SendKeys(zop, "A");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // well into the zeros
  zop.Captured.clear();
  zop.Capturing = true;
  auto start = Clock::now();
  SendKeys(zop, std::string(1, key));
  double milliseconds = 0;
  if (key == '\x1a') {
    // In the bench's own pty session the program's process group is
    // orphaned, and the kernel drops the stop itself: the figure is the time
    // until the terminal is given back (the cursor shown again), the stop's
    // last step before it.
    while (zop.Captured.find("\x1b[?25h") == std::string::npos && MillisecondsSince(start) < 30000) {
      DrainOutput(zop, 1);
    }
    milliseconds = MillisecondsSince(start);
    zop.Capturing = false;
    EndSession(zop, "\x03", 30);
  } else {
    EndSession(zop, "", 30);
    milliseconds = MillisecondsSince(start);
  }
  return milliseconds;
}

void StopKeys(BenchRun& run, int runs) {
  std::string archive = ZerosBeforeFileOneTarXz();
  std::string directory = MakeIssueDirectory(NumberedFile(1000));
  for (const auto& [key, name] : {std::pair<char, const char*>{'\x03', "Ctrl+C"}, {'\x1a', "Ctrl+Z"}}) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) times.push_back(StopKeyAfterLetter(run, directory, archive, key));
    run.Rows.push_back({std::string(name) + " after A at the menu, FILE1.007 behind 1015 MiB of zeros in a tar.xz: "
                            "ms to the end (Ctrl+Z: until the terminal is given back), median (min-max) of " +
                            std::to_string(runs),
                        MedianAndRange(times, 1), "", "", "<= 1000 ms", YesNo(Median(times) <= 1000)});
  }
  RemoveIssueDirectory(directory);
}

struct ArticleRun {
  double StartMs, EditorialToMenuMs, LetterToPageMs;
  double PeakKib;
};

// One run on the 10 MB article: fork to the title's first frame, E at the
// editorial's end to the menu, A to the article's first page; then, with
// the pager on its first page, a whole-file print (P F, to /dev/null) beside
// it; the peak resident memory of the whole run.
ArticleRun ArticleFigures(BenchRun& run, const std::string& directory, const std::string& archive) {
  PtySession zop;
  std::vector<std::string> arguments = {run.Zop};
  if (!archive.empty()) arguments.push_back(archive);
  auto start = Clock::now();
  StartSession(zop, "zop", arguments, directory, {"ZOP_PRINTER=/dev/null"});
  WaitForScreen(zop, ZopTitleStarted(), 30, "the title's first frame");
  ArticleRun figures{MillisecondsSince(start), 0, 0, 0};
  PassTitle(zop);
  SendKeys(zop, " ");
  WaitForScreen(zop, [](const VtScreen& screen) { return VtRowText(screen, 25).find("Exit file") != std::string::npos; },
                10, "the editorial's end prompt");
  start = Clock::now();
  SendKeys(zop, "E");
  WaitForScreen(zop, ZopMenu(), 10, "the menu");
  figures.EditorialToMenuMs = MillisecondsSince(start);
  start = Clock::now();
  SendKeys(zop, "A");
  WaitForScreen(zop, ZopPage(1), 30, "the article's first page");
  figures.LetterToPageMs = MillisecondsSince(start);
  SendKeys(zop, "PF");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  WaitForScreen(zop, ZopPage(1), 60, "the page again after the print");
  figures.PeakKib = static_cast<double>(QuitZop(zop));
  return figures;
}

void TenMegabyteArticle(BenchRun& run, int runs) {
  std::string file = NumberedFile(run.Quick ? 16400 : 164000);
  std::string directory = MakeIssueDirectory(file);
  const struct {
    const char* Name;
    std::string Archive;
  } forms[] = {{"folder", ""},
               {"tar.gz", IssueArchiveOf(file, BenchForm::TarGz)},
               {"7z", IssueArchiveOf(file, BenchForm::SevenZip)}};
  std::vector<std::vector<ArticleRun>> results(std::size(forms));
  for (int i = 0; i < runs; ++i) {
    for (std::size_t form = 0; form < std::size(forms); ++form) {
      results[form].push_back(ArticleFigures(run, directory, forms[form].Archive));
    }
  }
  RemoveIssueDirectory(directory);
  auto column = [&](std::size_t form, double ArticleRun::*figure) {
    std::vector<double> values;
    for (const auto& one : results[form]) values.push_back(one.*figure);
    return values;
  };
  std::string size = Fixed(static_cast<double>(std::filesystem::file_size(file)) / 1e6, 1) + " MB article";
  for (std::size_t form = 1; form < std::size(forms); ++form) {
    auto start = column(form, &ArticleRun::StartMs), folderStart = column(0, &ArticleRun::StartMs);
    auto menu = column(form, &ArticleRun::EditorialToMenuMs), folderMenu = column(0, &ArticleRun::EditorialToMenuMs);
    auto page = column(form, &ArticleRun::LetterToPageMs), folderPage = column(0, &ArticleRun::LetterToPageMs);
    std::string name = std::string(forms[form].Name) + " (" +
                       Fixed(static_cast<double>(std::filesystem::file_size(forms[form].Archive)) / 1e6, 1) + " MB)";
    std::string runsText = "median (min-max) of " + std::to_string(runs) + "; less column: the folder";
    // One pass of decompression: bsdtar unpacking the archive to /dev/null.
    std::vector<double> pass;
    for (int i = 0; i < runs; ++i) pass.push_back(RunQuietly({"bsdtar", "-xOf", forms[form].Archive}).Seconds * 1000);
    run.Rows.push_back({"start to first frame, " + size + " in a " + name + ", ms; " + runsText +
                            "; one pass (bsdtar -xOf): " + Fixed(Median(pass), 1) + " ms",
                        MedianAndRange(start, 1), MedianAndRange(folderStart, 1),
                        Fixed(Median(start) - Median(folderStart), 1) + " ms more",
                        "<= folder + 10 ms + one pass",
                        YesNo(Median(start) <= Median(folderStart) + 10 + Median(pass))});
    run.Rows.push_back({"E at the editorial's end to the menu, " + name + ", ms; " + runsText,
                        MedianAndRange(menu, 2), MedianAndRange(folderMenu, 2),
                        MedianAndRange(PairRatios(menu, folderMenu), 2), "<= 2 x folder",
                        YesNo(Median(PairRatios(menu, folderMenu)) <= 2)});
    run.Rows.push_back({"A at the menu to the first page, " + name + ", ms; " + runsText,
                        MedianAndRange(page, 2), MedianAndRange(folderPage, 2),
                        MedianAndRange(PairRatios(page, folderPage), 2), "<= 2 x folder",
                        YesNo(Median(PairRatios(page, folderPage)) <= 2)});
    auto peak = column(form, &ArticleRun::PeakKib), folderPeak = column(0, &ArticleRun::PeakKib);
    run.Rows.push_back({"peak RSS (VmHWM), MB, paging and a whole-file print beside it (P F), " + name + "; " + runsText,
                        Megabytes(Median(peak)), Megabytes(Median(folderPeak)),
                        Fixed(Median(peak) / Median(folderPeak), 2), "", ""});
  }
}

}  // namespace

void ArchiveStartFigures(BenchRun& run) {
  const int runs = run.Quick ? 2 : 5;
  HostileStarts(run, runs);
  StopKeys(run, run.Quick ? 2 : 5);
  TenMegabyteArticle(run, runs);
}
