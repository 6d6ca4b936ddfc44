// ZOP and less side by side on one numbered file, each in its own terminal,
// turn by turn: latency and bytes of single page turns, pages typed ahead,
// wake-ups while idle; then the title prompt's frames and the pty floor.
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
  if (bytesAt.size() < 2) return {NAN, NAN};
  double frames = static_cast<double>(bytesAt.size() - 1);
  return {static_cast<double>(bytesAt.back() - bytesAt.front()) / frames,
          std::chrono::duration<double, std::milli>(timesAt.back() - timesAt.front()).count() / frames};
}

// The floor of the pty: a program that answers each key with the same bytes
// less wrote for one page turn, timed until all of them have arrived.
std::vector<double> FloorTurns(const BenchRun& run, const std::string& frame, int turns) {
  std::string path = BenchDirectory() + "/echo-frame.bin";
  std::ofstream(path, std::ios::binary) << frame;
  PtySession echo;
  StartSession(echo, "echo", {run.Self, "--echo-floor", path}, BenchDirectory());
  WaitForScreen(echo, [](const VtScreen& screen) { return VtRowIs(screen, 1, U"ready"); }, 10, "the echo program");
  DrainOutput(echo, 3);
  std::vector<double> times;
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

// Single turns, the two programs in turn; who goes first alternates. Then
// both wait at a prompt for two seconds.
void SingleTurns(BenchRun& run, PtySession& zop, PtySession& less, int turns) {
  Series latency, bytes;
  double worstExcess = -1e9;
  std::vector<double> textBytes;
  std::string lessTurnBytes;
  for (int i = 1; i <= turns; ++i) {
    std::uint64_t zopFirst = 1 + static_cast<std::uint64_t>(i) * ZopPageLines;
    ScreenTest zopPage = ZopPage(zopFirst);
    ScreenTest lessPage = LessPage(1 + static_cast<std::uint64_t>(i) * LessPageLines, LessLaterPrompt);
    less.Capturing = i == 2;
    Turn zopTurn{}, lessTurn{};
    if (i % 2) {
      zopTurn = TimedTurn(zop, "C", zopPage);
      lessTurn = TimedTurn(less, " ", lessPage);
    } else {
      lessTurn = TimedTurn(less, " ", lessPage);
      zopTurn = TimedTurn(zop, "C", zopPage);
    }
    if (less.Capturing) lessTurnBytes = less.Captured;
    less.Capturing = false;
    latency.Zop.push_back(zopTurn.Milliseconds);
    latency.Less.push_back(lessTurn.Milliseconds);
    bytes.Zop.push_back(zopTurn.Bytes);
    bytes.Less.push_back(lessTurn.Bytes);
    textBytes.push_back(static_cast<double>(ZopPageTextBytes(zopFirst)));
    worstExcess = std::max(worstExcess, zopTurn.Bytes - textBytes.back());
  }
  std::uint64_t zopSwitches = ContextSwitches(zop), lessSwitches = ContextSwitches(less);
  std::this_thread::sleep_for(std::chrono::seconds(2));
  zopSwitches = ContextSwitches(zop) - zopSwitches;
  lessSwitches = ContextSwitches(less) - lessSwitches;
  std::vector<double> floor = FloorTurns(run, lessTurnBytes, turns);

  double latencyRatio = Median(PairRatios(latency.Zop, latency.Less));
  run.Rows.push_back({"page turn, ms (median / p95 of " + std::to_string(turns) + ")", MedianAndP95(latency.Zop, 3),
                      MedianAndP95(latency.Less, 3), Fixed(latencyRatio, 2), "median <= 0.30 ms, ahead of less",
                      YesNo(Median(latency.Zop) <= 0.30 && latencyRatio < 1)});
  run.Rows.push_back({"page turn, pty floor: an echo of less's " + std::to_string(lessTurnBytes.size()) +
                          " bytes, ms (median / p95)",
                      "", MedianAndP95(floor, 3), "", "", ""});
  run.Rows.push_back({"bytes per page turn (median / p95)", MedianAndP95(bytes.Zop, 0),
                      MedianAndP95(bytes.Less, 0), Fixed(Median(PairRatios(bytes.Zop, bytes.Less)), 2),
                      "<= text of the page + 128 (text: median " + Fixed(Median(textBytes), 0) +
                          "; worst turn: text + " + Fixed(worstExcess, 0) + ")",
                      YesNo(worstExcess <= 128)});
  run.Rows.push_back({"wake-ups idle 2 s at a pager prompt (context switches)", std::to_string(zopSwitches),
                      std::to_string(lessSwitches), "", "0", YesNo(zopSwitches == 0)});
}

// Pages typed ahead, written as fast as each terminal takes them.
void TypedAhead(BenchRun& run, PtySession& zop, PtySession& less, std::uint64_t pagesTurned) {
  const std::uint64_t keys = run.Quick ? 500 : 5000;
  const int repetitions = run.Quick ? 1 : 3;
  Series linesPerSecond;
  std::vector<double> zopPagesPerSecond, lessPagesPerSecond;
  std::uint64_t zopPages = pagesTurned, lessPages = pagesTurned;
  for (int r = 0; r < repetitions; ++r) {
    ScreenTest zopLast = ZopPage(1 + (zopPages + keys) * ZopPageLines);
    auto start = std::chrono::steady_clock::now();
    StreamKeysUntil(zop, 'C', keys, zopLast, 60, "the last page typed ahead");
    zopPagesPerSecond.push_back(static_cast<double>(keys) / (MillisecondsSince(start) / 1000));
    zopPages += keys;
    ScreenTest lessLast = LessPage(1 + (lessPages + keys) * LessPageLines, LessLaterPrompt);
    start = std::chrono::steady_clock::now();
    StreamKeysUntil(less, ' ', keys, lessLast, 60, "the last page typed ahead");
    lessPagesPerSecond.push_back(static_cast<double>(keys) / (MillisecondsSince(start) / 1000));
    lessPages += keys;
    linesPerSecond.Zop.push_back(zopPagesPerSecond.back() * ZopPageLines);
    linesPerSecond.Less.push_back(lessPagesPerSecond.back() * LessPageLines);
  }
  double ratio = Median(PairRatios(linesPerSecond.Zop, linesPerSecond.Less));
  run.Rows.push_back({"typed ahead, " + std::to_string(keys) + " page keys: lines/s (pages/s), median of " +
                          std::to_string(repetitions),
                      Fixed(Median(linesPerSecond.Zop), 0) + " (" + Fixed(Median(zopPagesPerSecond), 0) + ")",
                      Fixed(Median(linesPerSecond.Less), 0) + " (" + Fixed(Median(lessPagesPerSecond), 0) + ")",
                      Fixed(ratio, 2), ">= 2 x less's lines/s", YesNo(ratio >= 2)});
}

}  // namespace

void PagingFigures(BenchRun& run) {
  const int turns = run.Quick ? 20 : 200;
  const std::uint64_t pages = 1 + turns + (run.Quick ? 500 : 3 * 5000) + 10;
  std::string directory = MakeIssueDirectory(NumberedFile(pages * LessPageLines));

  PtySession zop, less;
  StartZop(zop, run.Zop, directory);
  run.TitleLengthsMs.push_back(PassTitle(zop));
  PromptFrames prompt = WatchTitlePrompt(zop, run.Quick ? 0.5 : 1.5);
  run.Rows.push_back({"title prompt: bytes per colour frame (ms per frame)",
                      Fixed(prompt.BytesPerFrame, 1) + " (" + Fixed(prompt.MillisecondsPerFrame, 1) + ")", "", "",
                      "<= 64 bytes", YesNo(prompt.BytesPerFrame <= 64)});
  ReachMenu(zop);
  std::uint64_t before = zop.BytesRead;
  SendKeys(zop, "A");
  WaitForScreen(zop, ZopPage(1), 10, "the first page");
  DrainOutput(zop, 3);
  double zopFirstScreen = static_cast<double>(zop.BytesRead - before);
  StartLess(less, directory);
  WaitForScreen(less, LessPage(1, LessFirstPrompt), 10, "less's first screen");
  DrainOutput(less, 3);
  double lessFirstScreen = static_cast<double>(less.BytesRead);
  run.Rows.push_back({"bytes, first full screen (ZOP: the file after A at the menu; less: from exec)",
                      Fixed(zopFirstScreen, 0), Fixed(lessFirstScreen, 0),
                      Fixed(zopFirstScreen / lessFirstScreen, 2), "", ""});

  SingleTurns(run, zop, less, turns);
  TypedAhead(run, zop, less, static_cast<std::uint64_t>(turns));
  QuitZop(zop);
  EndSession(less, "q", 5);
  RemoveIssueDirectory(directory);
}

int EchoFloor(const char* path) {
  std::ifstream file(path, std::ios::binary);
  std::string frame((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  termios modes;
  tcgetattr(STDIN_FILENO, &modes);
  cfmakeraw(&modes);
  tcsetattr(STDIN_FILENO, TCSANOW, &modes);
  std::fputs("ready", stdout);
  std::fflush(stdout);
  char key;
  while (read(STDIN_FILENO, &key, 1) == 1 && key != 'q') {
    for (std::size_t done = 0; done < frame.size();) {
      ssize_t written = write(STDOUT_FILENO, frame.data() + done, frame.size() - done);
      if (written <= 0) return 1;
      done += static_cast<std::size_t>(written);
    }
  }
  return 0;
}
