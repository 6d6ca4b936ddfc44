// The printer on a web page, in place of the parallel port: the page collects
// each job's bytes as they are sent and, once its form-feed line has closed
// it, offers the job as downloads named after what was printed. The page
// also says how the printer answers: ready, off line (not ready), or out of
// paper (its status says go on, and then it refuses every write).
#include "web/web_printer.h"

#include <emscripten.h>

#include "dos/program_end.h"
#include "reader/print_dialog.h"
#include "web/web_backend.h"

namespace {

EM_JS(void, zop_printer_open, (), { Module.zopPage.printerOpen(); });
EM_JS(int, zop_printer_status, (), { return Module.zopPage.printerStatus(); });
// Hands the bytes to the page's printer: 0 when it took them, 1 when it
// refused them (out of paper). A write that closes a job ends it there. The
// page names the job after the file in the pager (fileName, fileNameLength
// bytes), whether the whole file is printed or the page on screen, and the
// page of the file the pager shows.
EM_JS(int, zop_printer_write, (const std::uint8_t* bytes, int count, int closesJob,
                                const std::uint8_t* fileName, int fileNameLength, int wholeFile, int page), {
  return Module.zopPage.printerWrite(HEAPU8.subarray(bytes, bytes + count), closesJob !== 0, {
    file: String.fromCharCode.apply(null, HEAPU8.subarray(fileName, fileName + fileNameLength)),
    wholeFile: wholeFile !== 0,
    page: page,
  });
});

// A job of a large article lets the page answer after every this many bytes.
constexpr std::size_t YieldBytes = 1 << 20;
std::size_t BytesSinceYield = 0;

void Write(const std::uint8_t* bytes, std::size_t count, bool closesJob) {
  PrintJobNaming job = CurrentPrintJob();
  if (zop_printer_write(bytes, static_cast<int>(count), closesJob ? 1 : 0, job.File,
                        static_cast<int>(job.FileLength), job.WholeFile ? 1 : 0, job.Page) != 0) {
    FatalIoError(DeviceOutOfPaper);
  }
  BytesSinceYield += count;
  if (BytesSinceYield >= YieldBytes) {
    BytesSinceYield = 0;
    YieldToPage();
  }
}

void Open() { zop_printer_open(); }

std::uint8_t Status() { return static_cast<std::uint8_t>(zop_printer_status()); }

// Nothing to end here: a job that the run leaves unfinished stays with the
// page, which offers it marked as unfinished once the run has ended.
void CutJob() {}

}  // namespace

const PrinterPort WebPrinterPort = {Open, Status, Write, CutJob, nullptr};
