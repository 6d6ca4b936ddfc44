// The whole run of the reader on a console backend and a printer port;
// returns the exit code.
#pragma once

#include "dos/console.h"
#include "dos/printer_port.h"

int RunReader(const ConsoleBackend& backend, const PrinterPort& printer);
