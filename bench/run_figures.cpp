// Whole-run figures: start to first frame, peak memory after paging three
// kinds of file, the line reader against cat, and the title's length.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "bench/bench_files.h"
#include "bench/figures.h"
#include "bench/line_reading.h"
#include "bench/reader_screens.h"

// POSIX leaves it to the program to declare environ, which no standard header has to do.
// CatSeconds hands it to the child, so cat runs with the driver's own environment.
extern char** environ;

namespace {

// MB of 10^6 bytes, from KiB.
std::string Megabytes(long kibibytes) { return Fixed(static_cast<double>(kibibytes) * 1024 / 1e6, 2); }

// How less goes through a file once its first screen is up.
enum class LessPaging { ToTheEnd, SomePagesThenEnd, OnePage };

// One case of MemoryFigures. ZOP is paged the same way through each case, so beyond the label and
// the path these fields steer only less and the verdict.
struct MemoryCase {
  std::string Name;
  std::string Path;
  LessPaging Less;
  bool Binary;       // less asks whether to show it
  bool ThreePointSix;  // the goal is also <= 3.6 MB
};

// How far ZOP has read into FILE1.007: the offset of its open descriptor.
std::uint64_t ZopReadOffset(const PtySession& zop) {
  // The kernel lists a process's descriptors as links under /proc, and the offset in fdinfo can be
  // read without disturbing the process. The child must still be running, so this has to come
  // before QuitZop.
  std::string process = "/proc/" + std::to_string(zop.Child);
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(process + "/fd", error)) {
    auto target = std::filesystem::read_symlink(entry.path(), error);
    // A descriptor may be closed between the listing and the reading of its link. Such an entry is
    // passed over, as are the terminal and other files.
    if (error || target.filename() != "FILE1.007") continue;
    std::ifstream info(process + "/fdinfo/" + entry.path().filename().string());
    std::string field;
    std::uint64_t offset = 0;
    info >> field >> offset;  // "pos: N" comes first
    return offset;
  }
  // No descriptor of that name, or no readable directory under /proc, counts as nothing read.
  return 0;
}

// What one paging run of ZOP yields. Callers treat a FractionRead below 1 as a run that the clock
// stopped and add a note to the figure.
struct ZopPaging {
  long PeakKib;
  double FractionRead;  // 1 when ZOP reached the end prompt
};

// Pages with C until the end prompt, or until the time is up. The keys go in
// batches that ZOP works off before the next one, sized to take about a
// tenth of a second each, so that few keys are left in flight at the end.
ZopPaging ZopPeakAfterPaging(BenchRun& run, const std::string& directory, std::uint64_t fileBytes,
                             double seconds, const std::string& archive = "") {
  PtySession zop;
  StartZop(zop, run.Zop, directory, archive);
  // Each paging run also contributes a title length. TitleLengthFigure reports what has gathered
  // here, so it has to come after the paging runs.
  run.TitleLengthsMs.push_back(PassTitle(zop));
  ReachMenu(zop);
  SendKeys(zop, "A");
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
  ScreenTest atEnd = ZopFileEnd();
  double batch = 16;
  // Both conditions are checked only between batches, so a run can go past its deadline by the
  // batch in progress.
  while (!atEnd(zop.Screen) && std::chrono::steady_clock::now() < deadline) {
    auto start = std::chrono::steady_clock::now();
    SendKeys(zop, std::string(static_cast<std::size_t>(batch), 'C'));
    DrainOutput(zop, 10);
    // Keys per second divided by ten is the next batch. If 16 keys took 20 ms, 16 / 0.02 / 10
    // gives 80; if they took 200 ms, the result 8 is raised to 16. The bounds keep one odd timing
    // from making the batch vanish or grow without limit.
    batch = std::clamp(batch / (MillisecondsSince(start) / 1000) / 10, 16.0, 4096.0);
  }
  // Worked out before the return statement, whose first member ends ZOP: after QuitZop there would
  // be no /proc entry to read the offset from.
  double fraction = atEnd(zop.Screen) ? 1.0
                                      : static_cast<double>(ZopReadOffset(zop)) / static_cast<double>(fileBytes);
  return {QuitZop(zop), fraction};
}

// Starts less, answers its question about a binary file if there is one, pages as the case says
// and quits. The value of EndSession is the peak in KiB that MemoryFigures compares with ZOP's.
long LessPeakAfterPaging(const MemoryCase& file, const std::string& directory) {
  PtySession less;
  StartLess(less, directory, file.Binary);
  if (file.Binary) {
    // The question is looked for in every row, so the test does not depend on where less puts it.
    // The y must wait for it, and the first file prompt comes only after the answer.
    WaitForScreen(less, [](const VtScreen& screen) {
                    for (int row = 1; row <= VtRows; ++row) {
                      if (VtRowText(screen, row).find("See it anyway?") != std::string::npos) return true;
                    }
                    return false;
                  }, 10, "less's question about a binary file");
    SendKeys(less, "y");
  }
  WaitForScreen(less, LessPrompt(LessFirstPrompt), 30, "less's first screen");
  switch (file.Less) {
    case LessPaging::ToTheEnd:
      StreamKeysUntil(less, ' ', 0, LessPrompt(LessEndPrompt), 300, "less's end");
      break;
    case LessPaging::SomePagesThenEnd:
      // The keys go in one string and less works them off in order: 200 pages forward, then G
      // straight to the end. This spares paging through a whole large file but still has less read
      // and show a good part of it.
      SendKeys(less, std::string(200, ' ') + "G");
      WaitForScreen(less, LessPrompt(LessEndPrompt), 300, "less's end");
      break;
    case LessPaging::OnePage:
      SendKeys(less, " ");
      // The first screen's prompt is the file name and later ones show a colon, so the colon
      // proves that the second screen has come.
      WaitForScreen(less, LessPrompt(LessLaterPrompt), 300, "less's second screen");
      break;
  }
  return EndSession(less, "q", 60);
}

// Wall time of a whole cat process, its start and exit included, with its output sent to
// /dev/null. The path is looked up by cat itself, so a relative one counts from the driver's
// working directory.
double CatSeconds(const std::string& path) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  // The spawn call takes pointers to non-const characters but does not write through them, which
  // makes the casts harmless. The null pointer ends the list.
  char* arguments[] = {const_cast<char*>("cat"), const_cast<char*>(path.c_str()), nullptr};
  auto start = std::chrono::steady_clock::now();
  pid_t child;
  // posix_spawnp returns the error number itself and not -1, so anything but 0 means that no child
  // was started.
  if (posix_spawnp(&child, "cat", &actions, nullptr, arguments, environ) != 0) {
    throw std::runtime_error("cannot run cat");
  }
  int status = 0;
  waitpid(child, &status, 0);
  double seconds = MillisecondsSince(start) / 1000;
  posix_spawn_file_actions_destroy(&actions);
  return seconds;
}

// Times the line reader within this process, so unlike CatSeconds it carries no cost of starting a
// program.
double ReaderSeconds(const std::string& path) {
  auto start = std::chrono::steady_clock::now();
  ReadAllLines(path.c_str());
  return MillisecondsSince(start) / 1000;
}

}  // namespace

// Times ZOP and less in turn on the same numbered file. Runs made next to each other form a pair,
// so a slow spell of the machine tends to hit both halves and to cancel out in the ratio.
void StartFigures(BenchRun& run) {
  const int starts = run.Quick ? 3 : 20;
  std::string directory = MakeIssueDirectory(NumberedFile(100000));
  std::vector<double> zopTimes, lessTimes;
  for (int i = 0; i < starts; ++i) {
    PtySession zop, less;
    auto start = std::chrono::steady_clock::now();
    StartZop(zop, run.Zop, directory);
    // StartZop returns once the first frame is there, so the clock is read at once and the ending
    // of the session is not counted.
    zopTimes.push_back(MillisecondsSince(start));
    EndSession(zop, "", 0);
    // The expected page is built before the clock starts, so that building it is not charged to
    // less.
    ScreenTest lessFirst = LessPage(1, LessFirstPrompt);
    start = std::chrono::steady_clock::now();
    StartLess(less, directory);
    WaitForScreen(less, lessFirst, 10, "less's first screen");
    lessTimes.push_back(MillisecondsSince(start));
    EndSession(less, "q", 5);
  }
  RemoveIssueDirectory(directory);
  auto ratios = PairRatios(zopTimes, lessTimes);
  run.Rows.push_back({"start to first full frame, ms (median / p95 of " + std::to_string(starts) +
                          "; ratio: median (min-max) of the pairs)",
                      MedianAndP95(zopTimes, 2), MedianAndP95(lessTimes, 2), MedianAndRange(ratios, 2),
                      "no slower than less", YesNo(Median(ratios) <= 1)});
}

// Pages each file with ZOP and then with less from one issue directory, and reports both peaks.
// Quick runs use smaller files and a shorter limit, so the labels are made from the sizes in use.
void MemoryFigures(BenchRun& run) {
  const std::uint64_t big = run.Quick ? 64ull << 20 : 1ull << 30;
  const std::uint64_t line = run.Quick ? 20'000'000 : 200'000'000;
  const std::uint64_t binary = run.Quick ? 4ull << 20 : 16ull << 20;
  const MemoryCase files[] = {
      {"a 100,000-line file", NumberedFile(100000), LessPaging::ToTheEnd, false, false},
      {"a " + Fixed(static_cast<double>(big) / (1 << 20), 0) + " MiB file (less: 200 pages, then G)",
       MixedLinesFile(big), LessPaging::SomePagesThenEnd, false, false},
      {"a binary file of " + Fixed(static_cast<double>(binary) / (1 << 20), 0) +
           " MiB, no 1Ah (less: LESSCHARSET=ascii, y, 200 pages, then G)",
       BinaryFile(binary), LessPaging::SomePagesThenEnd, true, true},
      {"one line of " + Fixed(static_cast<double>(line) / 1e6, 0) + " MB (less: one page)", OneLineFile(line),
       LessPaging::OnePage, false, true},
  };
  const double pagingSeconds = run.Quick ? 10 : 90;
  // The peaks come in KiB, so the goal is converted once: 3.6e6 / 1024 is 3515.625, which lets
  // 3515 KiB pass and 3516 fail.
  constexpr double GoalKib = 3.6e6 / 1024;
  for (const auto& file : files) {
    std::string directory = MakeIssueDirectory(file.Path);
    ZopPaging zop = ZopPeakAfterPaging(run, directory, std::filesystem::file_size(file.Path), pagingSeconds);
    long less = LessPeakAfterPaging(file, directory);
    RemoveIssueDirectory(directory);
    std::string zopFigure = Megabytes(zop.PeakKib);
    if (zop.FractionRead < 1) {
      zopFigure += " (stopped after " + Fixed(pagingSeconds, 0) + " s, " + Fixed(zop.FractionRead * 100, 1) +
                   "% read)";
    }
    // Doubling one side and tripling the other tests for 1.5 times less in whole numbers: 3000
    // against 2000 KiB gives 6000 <= 6000 and passes, 3001 fails. A run stopped by the clock never
    // meets the goal, however small its peak.
    bool met = 2 * zop.PeakKib <= 3 * less && zop.FractionRead == 1 && (!file.ThreePointSix || static_cast<double>(zop.PeakKib) <= GoalKib);
    run.Rows.push_back({"peak RSS (VmHWM), MB, after paging " + file.Name, zopFigure, Megabytes(less),
                        Fixed(static_cast<double>(zop.PeakKib) / static_cast<double>(less), 2),
                        std::string("<= 1.5 x less") + (file.ThreePointSix ? " and <= 3.6 MB" : ""), YesNo(met)});
  }
}

// The issue read from its archive: a ZIP of about 10 MB (1 MB quick) whose
// FILE1.007 ZOP pages to its end, against less on the same file unpacked,
// and against ZOP on the unpacked folder.
void ArchiveFigures(BenchRun& run) {
  std::string file = NumberedFile(run.Quick ? 60000 : 600000);
  std::string archive = IssueArchiveOf(file);
  std::string directory = MakeIssueDirectory(file);
  const double pagingSeconds = run.Quick ? 10 : 90;
  ZopPaging fromArchive = ZopPeakAfterPaging(run, directory, std::filesystem::file_size(file), pagingSeconds,
                                             archive);
  ZopPaging fromFolder = ZopPeakAfterPaging(run, directory, std::filesystem::file_size(file), pagingSeconds);
  // The name stays empty because LessPeakAfterPaging uses only the paging kind and the binary
  // flag.
  MemoryCase unpacked{"", file, LessPaging::ToTheEnd, false, false};
  long less = LessPeakAfterPaging(unpacked, directory);
  RemoveIssueDirectory(directory);
  std::string name = Fixed(static_cast<double>(std::filesystem::file_size(archive)) / 1e6, 1) + " MB ZIP of " +
                     Fixed(static_cast<double>(std::filesystem::file_size(file)) / 1e6, 1) + " MB";
  std::string zopFigure = Megabytes(fromArchive.PeakKib) + " (folder: " + Megabytes(fromFolder.PeakKib) + ")";
  // Unlike in MemoryFigures no percentage is given: the fraction rests on an open descriptor named
  // FILE1.007, which reading from an archive need not provide.
  if (fromArchive.FractionRead < 1) zopFigure += " (stopped after " + Fixed(pagingSeconds, 0) + " s)";
  // The verdict rests on the archive run alone; the folder run is there for comparison.
  bool met = 2 * fromArchive.PeakKib <= 3 * less && fromArchive.FractionRead == 1 &&
             static_cast<double>(fromArchive.PeakKib) <= 3.6e6 / 1024;
  run.Rows.push_back({"peak RSS (VmHWM), MB, after paging FILE1.007 to its end from a " + name +
                          " (zop ARCHIVE; less: the file unpacked)",
                      zopFigure, Megabytes(less),
                      Fixed(static_cast<double>(fromArchive.PeakKib) / static_cast<double>(less), 2),
                      "<= 1.5 x less and <= 3.6 MB", YesNo(met)});
}

void LineReadingFigures(BenchRun& run) {
  std::string path = MixedLinesFile(run.Quick ? 64ull << 20 : 1ull << 30);
  double gigabytes = static_cast<double>(std::filesystem::file_size(path)) / 1e9;
  // One untimed pass of each comes first, so that the timed passes read from memory and not from
  // the disk.
  CatSeconds(path);  // the page cache, warm
  ReaderSeconds(path);
  const int pairs = run.Quick ? 2 : 7;
  std::vector<double> reader, cat;
  for (int i = 0; i < pairs; ++i) {
    // Speeds and not times are kept, so a higher ratio is better and the goal is a lower bound. A
    // file of 1.07 GB read in 0.5 s counts as 2.14 GB/s.
    reader.push_back(gigabytes / ReaderSeconds(path));
    cat.push_back(gigabytes / CatSeconds(path));
  }
  auto ratios = PairRatios(reader, cat);
  run.Rows.push_back({"line reading, " + Fixed(gigabytes, 2) + " GB warm, GB/s (less column: cat > /dev/null): " +
                          "median (min-max) of " + std::to_string(pairs) + " pairs",
                      MedianAndRange(reader, 2), MedianAndRange(cat, 2), MedianAndRange(ratios, 2), ">= 0.5 x cat",
                      YesNo(Median(ratios) >= 0.5)});
}

// The run furthest from 5000 ms decides, early or late, and not the median: lengths of 5001, 5002
// and 4985 have a median of 5001 but a worst of 15, and miss the goal.
void TitleLengthFigure(BenchRun& run) {
  double worst = 0;
  for (double length : run.TitleLengthsMs) worst = std::max(worst, std::abs(length - 5000));
  run.Rows.push_back({"title sequence, first frame to prompt, ms (median of " +
                          std::to_string(run.TitleLengthsMs.size()) + " runs; worst off 5000)",
                      Fixed(Median(run.TitleLengthsMs), 1) + " (" + Fixed(worst, 1) + ")", "", "",
                      "5000 +- 10 ms", YesNo(worst <= 10)});
}
