// The printer on the first parallel port, as the program sees it: opened once
// for the run, asked for its status, sent lines of text. Where the bytes go is
// the realisation's (the terminal's printer devices, the web page's downloads);
// it hands its routines over as a PrinterPort when the run starts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dos/text.h"

struct PrinterPort {
  // Opens the printer for the whole run. A printer that cannot be opened
  // reports nothing now: the error is left pending for the first screen write.
  void (*Open)();
  // The BIOS printer status byte of the port.
  std::uint8_t (*Status)();
  // Hands bytes to the printer; closesJob on the form-feed line that ends a
  // job. A refusal ends the run with the fatal report.
  void (*Write)(const std::uint8_t* bytes, std::size_t count, bool closesJob);
  // Ends a job that the run leaves unfinished, so that the printer never takes
  // half a job for a whole one. Nothing when no job runs.
  void (*CutJob)();
  // The same at once, from the handler of a signal that ends the process:
  // async-signal-safe, and it need not let go of anything. Null where a job
  // needs no ending.
  void (*EndJobOnSignal)();
};

// The port the run prints through, until the next one is installed.
void InstallPrinterPort(const PrinterPort& port);

void OpenPrinter();

// The BIOS printer status byte for the port (only 0 is used): bit 3 set
// means not ready.
std::uint8_t PrinterStatus(std::uint8_t port);
constexpr std::uint8_t PrinterIoErrorBit = 0x08;

// Sends the text and CR LF, in one write.
void SendPrinterLine(const Text<80>& line);
// Sends 0Ch CR LF, which closes the job.
void SendFormFeedLine();

void CutPrinterJob();

// For the handler of a signal that ends the process: the installed port's
// EndJobOnSignal, if it has one. Async-signal-safe.
void EndPrinterJobOnSignal();
