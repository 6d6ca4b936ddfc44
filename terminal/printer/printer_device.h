// The printer on the first parallel port, as the environment variable
// ZOP_PRINTER chooses it: unset or empty, the port /dev/lp0 if it opens (else
// no printer); a path, that device or file; "|command", a new run of the
// command through /bin/sh for every job (printer_command.h). Each line
// reaches the printer in one write as soon as it is complete; nothing is
// held back. A terminal device is set to raw output; the reader's own
// terminal is no printer.
#pragma once

#include <cstdint>

#include "dos/printer_port.h"

// The printer as ZOP_PRINTER chooses it, for InstallPrinterPort.
extern const PrinterPort TerminalPrinterPort;

// The status lines of a parallel port as the Linux printer driver reports
// them (LPGETSTATUS), as the BIOS status byte.
std::uint8_t BiosPrinterStatus(int portStatus);
