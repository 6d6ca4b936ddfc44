/*
 * A printer port that records into the one global TestPrinter: bytes gather in Unfinished until a
 * closing write moves them to Jobs or a cut discards them, and the record carries over between
 * runs until ResetTestPrinter.
 */
#include "support/test_printer.h"

#include "dos/program_end.h"
#include "support/printing_runs.h"
#include "support/test_console.h"

TestPrinterRecord TestPrinter;

namespace {

using printing::Ready;

void Open() {
  if (TestPrinter.OpenError != 0) SetPendingIoError(TestPrinter.OpenError);
}

std::uint8_t Status() {
  TestPrinter.BottomRowAtQuery.push_back(RowText(Screen, 25));
  if (TestPrinter.BeforeStatusAnswer != nullptr) TestPrinter.BeforeStatusAnswer();
  // This query's row was pushed above, so size minus one is its index: with two answers set, the
  // third query has index 2 and gets Ready.
  std::size_t query = TestPrinter.BottomRowAtQuery.size() - 1;
  return query < TestPrinter.StatusAnswers.size() ? TestPrinter.StatusAnswers[query] : Ready;
}

void Write(const std::uint8_t* bytes, std::size_t count, bool closesJob) {
  TestPrinter.Received.append(reinterpret_cast<const char*>(bytes), count);
  TestPrinter.Unfinished.append(reinterpret_cast<const char*>(bytes), count);
  if (!closesJob) return;
  TestPrinter.Jobs.push_back(TestPrinter.Unfinished);
  TestPrinter.Unfinished.clear();
}

void CutJob() {
  if (TestPrinter.Unfinished.empty()) return;
  ++TestPrinter.CutJobs;
  TestPrinter.Unfinished.clear();
}

}  // namespace

const PrinterPort TestPrinterPort = {Open, Status, Write, CutJob, nullptr};

void ResetTestPrinter() { TestPrinter = TestPrinterRecord{}; }
