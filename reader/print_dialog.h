// The print dialogue of the pager's P key: one status query, then the page on
// screen (S), the whole article (F) or nothing (Q). It works in the prompt
// row with the window and colours the pager set, and leaves them so.
#pragma once

#include <cstddef>
#include <cstdint>

// AtFileEnd: called from the end-of-file prompt rather than a full page.
void PrintDialog(bool AtFileEnd);

// The job being printed, for a printer that names its jobs: the file in the
// pager (FileLength bytes), whether it is the whole file (F) or the page on
// screen (S), and which page of the file the pager shows, from 1.
struct PrintJobNaming {
  const std::uint8_t* File;
  std::size_t FileLength;
  bool WholeFile;
  int Page;
};
PrintJobNaming CurrentPrintJob();
