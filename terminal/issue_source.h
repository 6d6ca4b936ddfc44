// Where the issue is read from: the current directory, the folder named on
// the command line, or an archive named there. Chosen and checked before the
// terminal is touched; every refusal is reported here, on standard error.
#pragma once

// Installs the issue's files of the folder or archive at path (null: the
// current directory). A folder becomes the current directory. Returns
// false, with the refusal written and *exitCode set, when neither reads.
bool OpenIssue(const char* path, int* exitCode);
