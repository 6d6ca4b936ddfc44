// The issue's files in a folder of the host. A name is looked up as DOS
// finds it, whatever its case (dos/name_case.h); only regular files
// directly in the folder open, and a FIFO or device in a file's place can
// neither open nor hang the open. A handle is the file's descriptor.
#pragma once

#include "dos/issue_files.h"

// Reads the issue from the folder at path from now on. Returns false, with
// errno set, when it cannot be opened as a folder.
bool OpenIssueFolder(const char* path);
void CloseIssueFolder();

extern const IssueFiles IssueFolderFiles;
