// In-process figures: the line reader on a 1 GiB file with the page cache
// warm, a plain memchr scan of the same file for comparison, and writing a
// page of 21 lines into the screen model.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "bench/bench_files.h"
#include "bench/line_reading.h"
#include "dos/screen_model.h"

namespace {

const std::string& BigFile() {
  static const std::string path = MixedLinesFile(1ull << 30);
  return path;
}

std::int64_t BigFileBytes() { return static_cast<std::int64_t>(std::filesystem::file_size(BigFile())); }

void LineReader(benchmark::State& state) {
  ReadAllLines(BigFile().c_str());  // warm
  std::uint64_t lines = 0;
  for (auto _ : state) lines = ReadAllLines(BigFile().c_str());
  state.SetBytesProcessed(state.iterations() * BigFileBytes());
  state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(LineReader)->Unit(benchmark::kMillisecond)->MinTime(2);

// One memchr per line end, as the reader used to find them: read in big blocks
// and find every CR.
void MemchrScan(benchmark::State& state) {
  static char buffer[1 << 17];
  std::uint64_t lines = 0;
  for (auto _ : state) {
    int descriptor = open(BigFile().c_str(), O_RDONLY);
    lines = 0;
    for (ssize_t count; (count = read(descriptor, buffer, sizeof buffer)) > 0;) {
      for (const char* at = buffer; (at = static_cast<const char*>(std::memchr(at, '\r', buffer + count - at)));) {
        ++lines;
        ++at;
      }
    }
    close(descriptor);
  }
  state.SetBytesProcessed(state.iterations() * BigFileBytes());
  state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(MemchrScan)->Unit(benchmark::kMillisecond)->MinTime(2);

// A later page of the pager in the model alone: clear the body, 21 lines.
void PageIntoScreenModel(benchmark::State& state) {
  std::string lines[21];
  for (int i = 0; i < 21; ++i) lines[i] = NumberedLine(static_cast<std::uint64_t>(i) + 1) + "\r\n";
  ResetScreen();
  for (auto _ : state) {
    DefineWindow(1, 2, 80, 24);
    ClearWindow();
    PlaceCursor(1, 2);
    for (const auto& line : lines) {
      WriteBytes(reinterpret_cast<const std::uint8_t*>(line.data()), line.size());
    }
    benchmark::DoNotOptimize(Screen.Page);
  }
}
BENCHMARK(PageIntoScreenModel);

}  // namespace

BENCHMARK_MAIN();
