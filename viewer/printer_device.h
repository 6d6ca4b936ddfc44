// The printer on the first parallel port, as the environment variable
// ZOP_PRINTER chooses it: unset or empty, the port /dev/lp0 if it opens (else
// no printer); a path, that device or file; "|command", a new run of the
// command through /bin/sh for every job. Each line reaches the printer in
// one write as soon as it is complete; nothing is held back. A terminal
// device is set to raw output; the reader's own terminal is no printer.
#pragma once

#include <cstdint>

#include "console/text.h"

enum class PrinterKind : std::uint8_t { None, Device, Command };

struct PrinterRecord {
  PrinterKind Kind = PrinterKind::None;
  int Descriptor = -1;      // the device or file; for a command, the running job's pipe
  char Command[4096] = {};  // the command after the '|'
  int JobProcess = -1;      // the command's process while a job runs
};

extern PrinterRecord PrinterOut;

// Opens the printer for the whole run. A path that cannot be opened reports
// nothing now: the error is left pending for the first screen write.
void OpenPrinter();

// The BIOS printer status byte for the port (only 0 is used): bit 3 set
// means not ready.
std::uint8_t PrinterStatus(std::uint8_t port);
constexpr std::uint8_t PrinterIoErrorBit = 0x08;

// The status lines of a parallel port as the Linux printer driver reports
// them (LPGETSTATUS), as the BIOS status byte.
std::uint8_t BiosPrinterStatus(int portStatus);

// Ends a print command's job that the run leaves unfinished: SIGTERM to its
// process group, SIGKILL to what is left of it after half a second, and only
// then its pipe closed, so that it never sees the end of its input. Nothing
// when no job runs.
void CutPrinterJob();

// Sends the text and CR LF. A refusal ends the run with the fatal report.
void SendPrinterLine(const Text<80>& line);
// Sends 0Ch CR LF, which closes the job.
void SendFormFeedLine();

// When set, PrinterStatus returns what this gives instead of asking the
// printer. Lets tests stand in for a printer that is off line.
extern std::uint8_t (*PrinterStatusForTests)(std::uint8_t port);
