// The terminal program's own refusals before the run, each its own exit code.
// They lie above every error number (1-133), every 128 + signal number
// (129-192), the device codes (150-162, dos/program_end.h) and the break key
// (255), so that no exit code names two causes.
#pragma once

constexpr int TerminalRefusedExitCode = 200;  // the terminal cannot be used
constexpr int UsageErrorExitCode = 201;       // the command line is not one the program takes
constexpr int BadDirectoryExitCode = 202;     // the directory cannot be entered
constexpr int BadArchiveExitCode = 203;       // the archive cannot be read
