#include "dos/printer_port.h"

#include <cstring>

#include "dos/console.h"

namespace {

const PrinterPort* Port = nullptr;

// Before each write the break key is acted on and the screen brought up to
// date: a printer may keep the program waiting, and the row says why.
void Write(const std::uint8_t* bytes, std::size_t count, bool closesJob) {
  CheckBreak();
  UpdateScreen();
  Port->Write(bytes, count, closesJob);
}

}  // namespace

void InstallPrinterPort(const PrinterPort& port) { Port = &port; }

void OpenPrinter() { Port->Open(); }

std::uint8_t PrinterStatus(std::uint8_t) {
  return Port->Status();
}

void SendPrinterLine(const Text<80>& line) {
  std::uint8_t bytes[82];
  std::memcpy(bytes, line.Chars, line.Length);
  bytes[line.Length] = 0x0D;
  bytes[line.Length + 1] = 0x0A;
  Write(bytes, line.Length + 2, false);
}

void SendFormFeedLine() {
  constexpr std::uint8_t FormFeedLine[] = {0x0C, 0x0D, 0x0A};
  Write(FormFeedLine, sizeof FormFeedLine, true);
}

void CutPrinterJob() { Port->CutJob(); }

void EndPrinterJobOnSignal() {
  const PrinterPort* port = Port;
  if (port != nullptr && port->EndJobOnSignal != nullptr) port->EndJobOnSignal();
}
