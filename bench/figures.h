// The figures of the benchmark run, each adding its rows to the table.
#pragma once

#include <string>
#include <vector>

#include "bench/bench_table.h"

struct BenchRun {
  std::string Zop;      // the program under test
  std::string Self;     // this driver, for the echo program of the pty floor
  bool Quick = false;   // fewer repetitions and smaller files, for smoke runs
  std::vector<TableRow> Rows;
  std::vector<double> TitleLengthsMs;  // from every ZOP run that passed the title
};

// Page turns (per turn, per line, processor time, bytes, the pty floor),
// typed-ahead throughput and bytes, first screen, idle wake-ups and the
// title prompt's frames, over several runs.
void PagingFigures(BenchRun& run);
// Start to first frame.
void StartFigures(BenchRun& run);
// Peak resident memory after paging four files.
void MemoryFigures(BenchRun& run);
// Peak resident memory paging the issue from a 10 MB archive.
void ArchiveFigures(BenchRun& run);
// The start on hostile archives against bsdtar -tf, the stop keys inside a
// long entry, and a 10 MB article from its folder, a tar.gz and a 7z.
void ArchiveStartFigures(BenchRun& run);
// Line reading against cat, and the title's length.
void LineReadingFigures(BenchRun& run);
void TitleLengthFigure(BenchRun& run);

// The trivial program of the pty floor: in raw mode, writes the file's bytes
// for every byte it reads, until q.
int EchoFloor(const char* path);
