// The issue's files in a folder of the host. A name is looked up as DOS
// finds it, whatever its case (dos/name_case.h): only regular files directly
// in the folder (a link to one too) count, so that a folder, a FIFO, a device
// or a dangling link in a file's place gives way to the name in another case,
// and none of them can open or hang the open. A handle is the file's
// descriptor.
#pragma once

#include "dos/issue_files.h"

// Reads the issue from the folder at path from now on. Returns false, with
// errno set, when it cannot be opened as a folder.
bool OpenIssueFolder(const char* path);
void CloseIssueFolder();

extern const IssueFiles IssueFolderFiles;
