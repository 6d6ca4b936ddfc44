// The command line, read before the terminal is touched: the help, the
// version, or the directory that holds the issue.
#pragma once

// Returns true when the reader is to run; the current directory is then the
// issue's. Otherwise the help, the version or an error has been written and
// *exitCode holds the code to end with.
bool ReadCommandLine(int argc, const char* const* argv, int* exitCode);
