// A printer port for the tests: it keeps every byte and every job it is
// sent, and answers each status query from a table the test sets, noting
// the bottom row as it was at the query.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dos/printer_port.h"

struct TestPrinterRecord {
  std::vector<std::uint8_t> StatusAnswers;    // in order; ready once they run out
  void (*BeforeStatusAnswer)() = nullptr;     // run at each query before it is answered
  int OpenError = 0;                          // left pending by Open: a printer that cannot be opened
  std::vector<std::string> BottomRowAtQuery;  // row 25 at each query
  std::string Received;                       // every byte sent, in order
  std::vector<std::string> Jobs;              // each job its form-feed line closed
  std::string Unfinished;                     // what was sent of the job that is still open
  unsigned CutJobs = 0;                       // jobs the run cut short
};

extern TestPrinterRecord TestPrinter;
extern const PrinterPort TestPrinterPort;

// A printer that has received nothing and answers ready.
void ResetTestPrinter();
