// The whole run of the reader on a console backend; returns the exit code.
#pragma once

#include "console/console.h"

int RunReader(const ConsoleBackend& backend);
