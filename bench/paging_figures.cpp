// ZOP and less side by side on one numbered file, each in its own terminal,
// in several runs of a fresh ZOP and a fresh less: latency, processor time
// and bytes of single page turns with the pty floor for each program's
// bytes, pages typed ahead; in the first run also the title prompt's
// frames, the first screen and the wake-ups while idle.
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <thread>

#include "bench/bench_files.h"
#include "bench/figures.h"
#include "bench/reader_screens.h"

namespace {

struct Turn {
  double Milliseconds;
  double Bytes;  // everything written for the turn, stragglers included
};

// Sends one key and times it until the expected page is on the screen. The clock is read before
// the drain, so late bytes count in the turn's size but not in its time, and they cannot leak into
// the next turn's count.
Turn TimedTurn(PtySession& session, std::string_view key, const ScreenTest& shown) {
  auto before = session.BytesRead;
  auto start = std::chrono::steady_clock::now();
  SendKeys(session, key);
  WaitForScreen(session, shown, 10, "the next page");
  double elapsed = MillisecondsSince(start);
  DrainOutput(session, 3);
  return {elapsed, static_cast<double>(session.BytesRead - before)};
}

struct Series {
  std::vector<double> Zop, Less;
};

// The colour-cycling prompt: a frame is a change of the prompt's colour.
struct PromptFrames {
  double BytesPerFrame;
  double MillisecondsPerFrame;
};

// Watches the style of one cell of the prompt and notes the byte count and the time at each
// change. The averages run from the first change to the last, so the unfinished frames at both
// ends are left out: 4 changes at 0, 50, 100 and 150 ms are 3 frames of 50 ms.
PromptFrames WatchTitlePrompt(PtySession& session, double seconds) {
  VtStyle shown = VtCellAt(session.Screen, 26, 25).Style;
  std::vector<std::uint64_t> bytesAt;
  std::vector<std::chrono::steady_clock::time_point> timesAt;
  WatchScreen(session, seconds, [&](const VtScreen& screen) {
    VtStyle style = VtCellAt(screen, 26, 25).Style;
    if (style == shown) return;
    shown = style;
    bytesAt.push_back(session.BytesRead);
    timesAt.push_back(std::chrono::steady_clock::now());
  });
  // A single change spans no whole frame, and the division would be by zero. NAN also makes the
  // comparison with the goal come out as "no".
  if (bytesAt.size() < 2) return {NAN, NAN};
  double frames = static_cast<double>(bytesAt.size() - 1);
  return {static_cast<double>(bytesAt.back() - bytesAt.front()) / frames,
          std::chrono::duration<double, std::milli>(timesAt.back() - timesAt.front()).count() / frames};
}

// The floor of the pty: a program that answers each key with the same bytes
// less wrote for one page turn, timed until all of them have arrived.
std::vector<double> FloorTurns(const BenchRun& run, const std::string& frame, int turns) {
  std::string path = BenchDirectory() + "/echo-frame.bin";
  // The temporary stream is closed at the end of the statement, so the echo program finds the
  // whole frame in the file.
  std::ofstream(path, std::ios::binary) << frame;
  PtySession echo;
  StartSession(echo, "echo", {run.Self, "--echo-floor", path}, BenchDirectory());
  // The echo program writes this word only after it has switched to raw mode. A key sent earlier
  // could be echoed or held back by the terminal.
  WaitForScreen(echo, [](const VtScreen& screen) { return VtRowIs(screen, 1, U"ready"); }, 10, "the echo program");
  DrainOutput(echo, 3);
  std::vector<double> times;
  // The end of a turn is told by the byte count, not by the screen: the same frame is sent each
  // time, so the screen may look finished before the new bytes have arrived.
  for (int i = 0; i < turns; ++i) {
    std::uint64_t target = echo.BytesRead + frame.size();
    auto start = std::chrono::steady_clock::now();
    SendKeys(echo, "x");
    WaitForScreen(echo, [&](const VtScreen&) { return echo.BytesRead >= target; }, 10, "the echoed frame");
    times.push_back(MillisecondsSince(start));
  }
  EndSession(echo, "q", 5);
  return times;
}

}  // namespace

namespace {

// What one run of the two programs gives: a fresh ZOP and a fresh less on
// the same file, single turns first, then pages typed ahead.
struct PagingRun {
  double ZopTurnMs, LessTurnMs;    // median of the run's single turns
  double ZopCpuMs, LessCpuMs;      // processor time per single turn
  double ZopFloorMs, LessFloorMs;  // the pty floor for a turn's bytes of each
  // Taken from the run's second turn, the one that SingleTurns captures.
  std::size_t ZopTurnBytes, LessTurnBytes;  // the bytes of the turn the floor echoes
  double ZopLinesPerSecond, LessLinesPerSecond, ZopPagesPerSecond, LessPagesPerSecond;
  double ZopTypedBytes, LessTypedBytes;     // written while the typed-ahead keys were answered
};

// Every single turn of every run, for the percentiles and the worst turn.
struct AllTurns {
  std::vector<double> ZopMs, LessMs, ZopBytes, LessBytes, TextBytes;
  // Starts far below any real turn, so that the first one replaces it even when it sent fewer
  // bytes than its page's text.
  double WorstExcess = -1e9;  // the most bytes a ZOP turn sent beyond its page's text
};

// Single turns, the two programs in turn; who goes first alternates.
void SingleTurns(const BenchRun& run, PtySession& zop, PtySession& less, int turns, PagingRun& figures,
                 AllTurns& all) {
  std::vector<double> zopMs, lessMs;
  std::string zopTurnBytes, lessTurnBytes;
  // Read before the first turn; the difference after the loop is shared out over the turns.
  std::uint64_t zopCpu = CpuNanoseconds(zop), lessCpu = CpuNanoseconds(less);
  for (int i = 1; i <= turns; ++i) {
    std::uint64_t zopFirst = 1 + static_cast<std::uint64_t>(i) * ZopPageLines;
    ScreenTest zopPage = ZopPage(zopFirst);
    ScreenTest lessPage = LessPage(1 + static_cast<std::uint64_t>(i) * LessPageLines, LessLaterPrompt);
    // One turn of each program is kept as the frame for the pty floor, so there must be at least 2
    // turns. Capturing is switched off again after it, so the frame holds the bytes of one turn
    // only.
    zop.Capturing = less.Capturing = i == 2;
    Turn zopTurn{}, lessTurn{};
    // Odd turns start with ZOP and even ones with less, so that neither gains from a fixed place
    // in the order.
    if (i % 2) {
      zopTurn = TimedTurn(zop, "C", zopPage);
      lessTurn = TimedTurn(less, " ", lessPage);
    } else {
      lessTurn = TimedTurn(less, " ", lessPage);
      zopTurn = TimedTurn(zop, "C", zopPage);
    }
    if (zop.Capturing) zopTurnBytes = zop.Captured;
    if (less.Capturing) lessTurnBytes = less.Captured;
    zop.Capturing = less.Capturing = false;
    zopMs.push_back(zopTurn.Milliseconds);
    lessMs.push_back(lessTurn.Milliseconds);
    all.ZopBytes.push_back(zopTurn.Bytes);
    all.LessBytes.push_back(lessTurn.Bytes);
    all.TextBytes.push_back(static_cast<double>(ZopPageTextBytes(zopFirst)));
    // The excess is taken turn by turn against that page's own text: 1250 bytes for a page of 1200
    // give 50.
    all.WorstExcess = std::max(all.WorstExcess, zopTurn.Bytes - all.TextBytes.back());
  }
  // Nanoseconds to milliseconds, then per turn: 50,000,000 ns over 200 turns are 0.25 ms.
  figures.ZopCpuMs = static_cast<double>(CpuNanoseconds(zop) - zopCpu) / 1e6 / turns;
  figures.LessCpuMs = static_cast<double>(CpuNanoseconds(less) - lessCpu) / 1e6 / turns;
  figures.ZopTurnMs = Median(zopMs);
  figures.LessTurnMs = Median(lessMs);
  all.ZopMs.insert(all.ZopMs.end(), zopMs.begin(), zopMs.end());
  all.LessMs.insert(all.LessMs.end(), lessMs.begin(), lessMs.end());
  figures.ZopTurnBytes = zopTurnBytes.size();
  figures.LessTurnBytes = lessTurnBytes.size();
  // The floors are measured after the processor times have been read, each with its program's own
  // frame and as many turns as were timed above.
  figures.ZopFloorMs = Median(FloorTurns(run, zopTurnBytes, turns));
  figures.LessFloorMs = Median(FloorTurns(run, lessTurnBytes, turns));
}

// Page keys written as fast as each terminal takes them, after the single
// turns, until the last page is on the grid.
void TypedAhead(std::uint64_t keys, PtySession& zop, PtySession& less, std::uint64_t pagesTurned,
                PagingRun& figures) {
  // The single turns have already moved both programs on by pagesTurned pages, so the last page is
  // counted from there: after 200 turns and 5000 keys it is the page 5200 pages after the first.
  ScreenTest zopLast = ZopPage(1 + (pagesTurned + keys) * ZopPageLines);
  std::uint64_t before = zop.BytesRead;
  auto start = std::chrono::steady_clock::now();
  StreamKeysUntil(zop, 'C', keys, zopLast, 60, "the last page typed ahead");
  // The rate is worked out before the drain, which would otherwise add its waiting time; the byte
  // count is taken after it, so that late output is included.
  figures.ZopPagesPerSecond = static_cast<double>(keys) / (MillisecondsSince(start) / 1000);
  DrainOutput(zop, 3);
  figures.ZopTypedBytes = static_cast<double>(zop.BytesRead - before);
  ScreenTest lessLast = LessPage(1 + (pagesTurned + keys) * LessPageLines, LessLaterPrompt);
  before = less.BytesRead;
  start = std::chrono::steady_clock::now();
  StreamKeysUntil(less, ' ', keys, lessLast, 60, "the last page typed ahead");
  figures.LessPagesPerSecond = static_cast<double>(keys) / (MillisecondsSince(start) / 1000);
  DrainOutput(less, 3);
  figures.LessTypedBytes = static_cast<double>(less.BytesRead - before);
  // The two programs turn pages of different lengths, so lines per second is the rate that can be
  // compared.
  figures.ZopLinesPerSecond = figures.ZopPagesPerSecond * ZopPageLines;
  figures.LessLinesPerSecond = figures.LessPagesPerSecond * LessPageLines;
}

// One run. The first also gives the title prompt's frames, the first
// screen's bytes and the wake-ups while idle.
PagingRun OneRun(BenchRun& run, const std::string& directory, int turns, std::uint64_t keys, bool first,
                 AllTurns& all) {
  PagingRun figures{};
  PtySession zop, less;
  StartZop(zop, run.Zop, directory);
  // Every run adds its title length here, not only the first.
  run.TitleLengthsMs.push_back(PassTitle(zop));
  if (first) {
    // The prompt must be watched now, before ReachMenu leaves it behind.
    PromptFrames prompt = WatchTitlePrompt(zop, run.Quick ? 0.5 : 1.5);
    run.Rows.push_back({"title prompt: bytes per colour frame (ms per frame)",
                        Fixed(prompt.BytesPerFrame, 1) + " (" + Fixed(prompt.MillisecondsPerFrame, 1) + ")", "",
                        "", "<= 64 bytes", YesNo(prompt.BytesPerFrame <= 64)});
  }
  ReachMenu(zop);
  // Leaves out what the title and the editorial wrote, so that only the file's first screen is
  // counted. For less the whole count since its start is used, as this screen is the first thing
  // it shows.
  std::uint64_t before = zop.BytesRead;
  SendKeys(zop, "A");
  WaitForScreen(zop, ZopPage(1), 10, "the first page");
  DrainOutput(zop, 3);
  double zopFirstScreen = static_cast<double>(zop.BytesRead - before);
  StartLess(less, directory);
  WaitForScreen(less, LessPage(1, LessFirstPrompt), 10, "less's first screen");
  DrainOutput(less, 3);
  double lessFirstScreen = static_cast<double>(less.BytesRead);
  if (first) {
    run.Rows.push_back({"bytes, first full screen (ZOP: the file after A at the menu; less: from exec)",
                        Fixed(zopFirstScreen, 0), Fixed(lessFirstScreen, 0),
                        Fixed(zopFirstScreen / lessFirstScreen, 2), "", ""});
  }
  // This must come before TypedAhead, which works out its last page from the number of turns made
  // here.
  SingleTurns(run, zop, less, turns, figures, all);
  if (first) {
    // Both programs have been drained and wait at a prompt, and one sleep covers them both. No key
    // is sent meanwhile, so the page position that TypedAhead counts from does not change.
    std::uint64_t zopSwitches = ContextSwitches(zop), lessSwitches = ContextSwitches(less);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    zopSwitches = ContextSwitches(zop) - zopSwitches;
    lessSwitches = ContextSwitches(less) - lessSwitches;
    run.Rows.push_back({"wake-ups idle 2 s at a pager prompt (context switches)", std::to_string(zopSwitches),
                        std::to_string(lessSwitches), "", "0", YesNo(zopSwitches == 0)});
  }
  TypedAhead(keys, zop, less, static_cast<std::uint64_t>(turns), figures);
  QuitZop(zop);
  EndSession(less, "q", 5);
  return figures;
}

// Picks one figure out of each run, in run order, so that PairRatios divides values of the same
// run.
template <typename Field>
std::vector<double> Each(const std::vector<PagingRun>& runs, Field field) {
  std::vector<double> values;
  for (const PagingRun& figures : runs) values.push_back(field(figures));
  return values;
}

}  // namespace

// Does the runs first and builds the rows from their results afterwards. The main columns show the
// median of each run's own figure, so their range is the spread between runs, while the
// percentiles and the byte counts use the turns of all runs together.
void PagingFigures(BenchRun& run) {
  const int runs = run.Quick ? 2 : 5;
  const int turns = run.Quick ? 20 : 200;
  const std::uint64_t keys = run.Quick ? 500 : 5000;
  // The first page, one for each turn and key, and 10 to spare: 5211 pages in a full run, 531 in a
  // quick one. The spare pages keep less away from the end of the file, where it shows a different
  // prompt from the one waited for.
  const std::uint64_t pages = 1 + static_cast<std::uint64_t>(turns) + keys + 10;
  std::string directory = MakeIssueDirectory(NumberedFile(pages * LessPageLines));
  std::vector<PagingRun> results;
  AllTurns all;
  // Only run 0 adds the rows measured once, so those come before the rows below in the table.
  for (int r = 0; r < runs; ++r) results.push_back(OneRun(run, directory, turns, keys, r == 0, all));
  RemoveIssueDirectory(directory);

  const std::string spread = "median (min-max) of " + std::to_string(runs) + " runs";
  auto zopTurn = Each(results, [](const PagingRun& f) { return f.ZopTurnMs; });
  auto lessTurn = Each(results, [](const PagingRun& f) { return f.LessTurnMs; });
  auto turnRatio = PairRatios(zopTurn, lessTurn);
  // Both halves of the goal must hold: a fast ZOP turn does not pass if less was nearly as fast in
  // the same runs.
  run.Rows.push_back({"page turn, ms: " + spread + " of " + std::to_string(turns) + " turns each; p95 of all",
                      MedianAndRange(zopTurn, 3) + "; " + Fixed(Percentile(all.ZopMs, 0.95), 3),
                      MedianAndRange(lessTurn, 3) + "; " + Fixed(Percentile(all.LessMs, 0.95), 3),
                      MedianAndRange(turnRatio, 2), "median <= 0.25 ms and ZOP/less <= 0.67 (1.5 x ahead)",
                      YesNo(Median(zopTurn) <= 0.25 && Median(turnRatio) <= 1 / 1.5)});
  // Milliseconds to microseconds, then per line: 0.25 ms for a page of 25 lines would be 10 us a
  // line.
  auto zopLine = Each(results, [](const PagingRun& f) { return 1000 * f.ZopTurnMs / ZopPageLines; });
  auto lessLine = Each(results, [](const PagingRun& f) { return 1000 * f.LessTurnMs / LessPageLines; });
  auto lineRatio = PairRatios(zopLine, lessLine);
  run.Rows.push_back({"page turn per line of text, us (ZOP turns " + std::to_string(ZopPageLines) + " lines, less " +
                          std::to_string(LessPageLines) + "): " + spread,
                      MedianAndRange(zopLine, 2), MedianAndRange(lessLine, 2), MedianAndRange(lineRatio, 2),
                      "ZOP/less <= 0.67 (1.5 x ahead)", YesNo(Median(lineRatio) <= 1 / 1.5)});
  auto zopCpu = Each(results, [](const PagingRun& f) { return f.ZopCpuMs; });
  auto lessCpu = Each(results, [](const PagingRun& f) { return f.LessCpuMs; });
  run.Rows.push_back({"processor time per page turn, ms: " + spread, MedianAndRange(zopCpu, 3),
                      MedianAndRange(lessCpu, 3), MedianAndRange(PairRatios(zopCpu, lessCpu), 2), "", ""});
  // The byte counts named here are the first run's; the times are taken over all runs.
  run.Rows.push_back({"page turn, pty floor: a trivial program echoing one turn's bytes (ZOP " +
                          std::to_string(results.front().ZopTurnBytes) + ", less " +
                          std::to_string(results.front().LessTurnBytes) + "), ms: " + spread,
                      MedianAndRange(Each(results, [](const PagingRun& f) { return f.ZopFloorMs; }), 3),
                      MedianAndRange(Each(results, [](const PagingRun& f) { return f.LessFloorMs; }), 3), "", "",
                      ""});
  // The columns show medians, but the goal is judged by the worst turn of all runs, so a single
  // turn more than 64 bytes over its text fails it.
  run.Rows.push_back({"bytes per page turn (median / p95 of all turns)", MedianAndP95(all.ZopBytes, 0),
                      MedianAndP95(all.LessBytes, 0), Fixed(Median(PairRatios(all.ZopBytes, all.LessBytes)), 2),
                      "<= text of the page + 64 on every turn (text: median " + Fixed(Median(all.TextBytes), 0) +
                          "; worst turn: text + " + Fixed(all.WorstExcess, 0) + ")",
                      YesNo(all.WorstExcess <= 64)});
  auto zopLines = Each(results, [](const PagingRun& f) { return f.ZopLinesPerSecond; });
  auto lessLines = Each(results, [](const PagingRun& f) { return f.LessLinesPerSecond; });
  auto typedRatio = PairRatios(zopLines, lessLines);
  // The ratio is taken from lines per second; pages per second are shown only beside it.
  run.Rows.push_back({"typed ahead, " + std::to_string(keys) + " page keys: lines/s: " + spread + "; pages/s",
                      MedianAndRange(zopLines, 0) + "; " +
                          Fixed(Median(Each(results, [](const PagingRun& f) { return f.ZopPagesPerSecond; })), 0),
                      MedianAndRange(lessLines, 0) + "; " +
                          Fixed(Median(Each(results, [](const PagingRun& f) { return f.LessPagesPerSecond; })), 0),
                      MedianAndRange(typedRatio, 2), ">= 2 x less's lines/s", YesNo(Median(typedRatio) >= 2)});
  auto zopTyped = Each(results, [](const PagingRun& f) { return f.ZopTypedBytes / 1e6; });
  auto lessTyped = Each(results, [](const PagingRun& f) { return f.LessTypedBytes / 1e6; });
  run.Rows.push_back({"typed ahead: MB written for the " + std::to_string(keys) +
                          " keys (ZOP skips the frames between keys it already has, less draws each): " + spread,
                      MedianAndRange(zopTyped, 3), MedianAndRange(lessTyped, 3),
                      MedianAndRange(PairRatios(zopTyped, lessTyped), 4), "", ""});
}

int EchoFloor(const char* path) {
  std::ifstream file(path, std::ios::binary);
  std::string frame((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  termios modes;
  tcgetattr(STDIN_FILENO, &modes);
  // Raw mode hands over each key without waiting for Enter, echoes nothing and leaves the output
  // bytes unchanged, so the driver receives exactly the frame's length for each key.
  cfmakeraw(&modes);
  tcsetattr(STDIN_FILENO, TCSANOW, &modes);
  std::fputs("ready", stdout);
  // The driver sends no key until it sees this word, so it must not stay in the buffer. From here
  // on the frame goes out through write, past stdio.
  std::fflush(stdout);
  char key;
  // Ends at q, at the end of input or on a read error.
  while (read(STDIN_FILENO, &key, 1) == 1 && key != 'q') {
    // A terminal may take only part of a large frame in one write, so the rest is sent until
    // nothing is left; a failed write ends the program with 1.
    for (std::size_t done = 0; done < frame.size();) {
      ssize_t written = write(STDOUT_FILENO, frame.data() + done, frame.size() - done);
      if (written <= 0) return 1;
      done += static_cast<std::size_t>(written);
    }
  }
  return 0;
}
