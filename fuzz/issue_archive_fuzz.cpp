// Random archive bytes through the archive path, as zop ARCHIVE takes them:
// the archive is opened as the issue (or refused), and every file of the
// issue is read through, twice at once for the editorial. Nothing may crash
// or hang, no file may be written, no entry may give more than the limit,
// and each file must give exactly the size it states. The archive is held
// in memory (memfd), and the working folder must keep the names it had.
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "dos/issue_files.h"
#include "terminal/issue/issue_archive.h"

namespace {

const auto& IssueNames = IssueFileNames;

void Fail(const char* what) {
  std::fprintf(stderr, "archive path: %s\n", what);
  std::abort();
}

// The names in the working folder: nothing may add one.
int NamesInWorkingFolder() {
  DIR* folder = opendir(".");
  if (folder == nullptr) Fail("the working folder cannot be read");
  int names = 0;
  while (readdir(folder) != nullptr) ++names;
  closedir(folder);
  return names;
}
int NamesAtStart = 0;

// Reads the open file through; returns the bytes it gave.
std::uint64_t ReadThrough(int handle) {
  static std::uint8_t block[64 * 1024];
  std::uint64_t total = 0;
  for (;;) {
    std::int64_t count = ReadIssueFile(handle, block, sizeof block);
    if (count < 0) return total;  // an error of the read: the reader reports it
    if (count == 0) break;
    total += static_cast<std::uint64_t>(count);
    if (total > ArchiveEntryLimit) Fail("an entry gave more than the limit");
  }
  if (static_cast<std::uint64_t>(IssueFileSize(handle)) != total) Fail("a size is not what was read");
  return total;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  NamesAtStart = NamesInWorkingFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  int descriptor = memfd_create("archive", MFD_CLOEXEC);
  if (descriptor < 0) Fail("memfd_create failed");
  for (std::size_t done = 0; done < size;) {
    ssize_t count = write(descriptor, data + done, size - done);
    if (count <= 0) Fail("the archive cannot be written to memory");
    done += static_cast<std::size_t>(count);
  }
  ArchiveRefusal refusal;
  if (OpenIssueArchive(descriptor, refusal)) {
    InstallIssueFiles(IssueArchiveFiles);
    for (const char* name : IssueNames) {
      int handle = OpenIssueFile(name);
      if (handle < 0 && name == IssueNames[0]) Fail("the editorial checked at the start does not open");
      if (handle < 0) continue;
      int second = OpenIssueFile(name);  // as a whole-file print beside the pager
      std::uint64_t first = ReadThrough(handle);
      if (second >= 0 && ReadThrough(second) != first) Fail("two readers of one entry differ");
      CloseIssueFile(handle);
      if (second >= 0) CloseIssueFile(second);
    }
    CloseIssueArchive();
  } else if (refusal.Problem == ArchiveProblem::None) {
    Fail("refused without a reason");
  }
  if (fcntl(descriptor, F_GETFD) != -1) Fail("the archive's descriptor was left open");
  if (NamesInWorkingFolder() != NamesAtStart) Fail("a file was written in the working folder");
  return 0;
}
