/*
 * Passes each file call to an installed table of routines. The starting table refuses every open,
 * so a call made before installation needs no null check.
 */
#include "dos/issue_files.h"

namespace {

int OpenNothing(const char*) { return -1; }
std::int64_t ReadNothing(int, std::uint8_t*, std::size_t) { return 0; }
std::int64_t SizeOfNothing(int) { return 0; }
int CloseNothing(int) { return 0; }

constexpr IssueFiles NoFiles = {OpenNothing, ReadNothing, SizeOfNothing, CloseNothing};

const IssueFiles* Files = &NoFiles;

}  // namespace

// Keeps the address, not a copy: the table must live as long as files are used.
void InstallIssueFiles(const IssueFiles& files) { Files = &files; }

int OpenIssueFile(const char* name) { return Files->Open(name); }

std::int64_t ReadIssueFile(int handle, std::uint8_t* bytes, std::size_t count) {
  return Files->Read(handle, bytes, count);
}

std::int64_t IssueFileSize(int handle) { return Files->Size(handle); }

int CloseIssueFile(int handle) { return Files->Close(handle); }
