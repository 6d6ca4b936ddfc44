// The printer on a web page: each job offered as a download.
#pragma once

#include "dos/printer_port.h"

extern const PrinterPort WebPrinterPort;
