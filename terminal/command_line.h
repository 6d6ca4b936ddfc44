// The command line, read before the terminal is touched: the help, the
// version, or the directory or archive that holds the issue.
#pragma once

// Returns true when the reader is to run, with *issue the folder or archive
// named (null for none: the current directory). Otherwise the help, the
// version or an error has been written and *exitCode holds the code to end
// with.
bool ReadCommandLine(int argc, const char* const* argv, const char** issue, int* exitCode);
