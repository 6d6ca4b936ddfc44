// The printer on a web page, in place of the parallel port: the page collects
// each job's bytes as they are sent and offers the job as a download of a
// text file once its form-feed line has closed it. The page also says how
// the printer answers: ready, off line (not ready), or out of paper (its
// status says go on, and then it refuses every write).
#include "web/web_printer.h"

#include <emscripten.h>

#include "dos/program_end.h"

namespace {

EM_JS(void, zop_printer_open, (), { ZopPage.printerOpen(); });
EM_JS(int, zop_printer_status, (), { return ZopPage.printerStatus(); });
// Hands the bytes to the page's printer: 0 when it took them, 1 when it
// refused them (out of paper). A write that closes a job ends it there.
EM_JS(int, zop_printer_write, (const std::uint8_t* bytes, int count, int closesJob), {
  return ZopPage.printerWrite(bytes, count, closesJob);
});

void Write(const std::uint8_t* bytes, std::size_t count, bool closesJob) {
  if (zop_printer_write(bytes, static_cast<int>(count), closesJob ? 1 : 0) != 0) {
    FatalIoError(DeviceOutOfPaper);
  }
}

void Open() { zop_printer_open(); }

std::uint8_t Status() { return static_cast<std::uint8_t>(zop_printer_status()); }

// Nothing to end here: a job that the run leaves unfinished stays with the
// page, which offers it marked as unfinished once the run has ended.
void CutJob() {}

}  // namespace

const PrinterPort WebPrinterPort = {Open, Status, Write, CutJob};
