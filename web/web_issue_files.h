// The issue's files on the web page: those of the in-memory folder the page
// filled and made the current directory, by the names the page gave them.
#pragma once

#include "dos/issue_files.h"

extern const IssueFiles WebIssueFiles;
