#include "terminal/issue/issue_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "dos/name_case.h"

namespace {

int Folder = -1;

// A DOS name has at most 12 characters; so has every name that equals one
// without case.
constexpr std::size_t NameBytes = 16;

// The name in the folder that stands for wanted by the case rule, into
// chosen; false when there is none. The folder's entries are read through a
// fixed buffer, in the order the file system gives them: the rule does not
// depend on it.
bool NameInFolder(const char* wanted, char (&chosen)[NameBytes]) {
  alignas(dirent64) static char entries[16 * 1024];
  bool found = false;
  if (std::strlen(wanted) >= NameBytes || lseek(Folder, 0, SEEK_SET) != 0) return false;
  for (;;) {
    ssize_t count = getdents64(Folder, entries, sizeof entries);
    if (count <= 0) return found;
    for (ssize_t at = 0; at < count;) {
      const dirent64* entry = reinterpret_cast<const dirent64*>(entries + at);
      at += entry->d_reclen;
      if (BetterNameFor(wanted, entry->d_name, found ? chosen : nullptr)) {
        std::strcpy(chosen, entry->d_name);  // as long as wanted
        found = true;
      }
    }
  }
}

// Non-blocking, so that a FIFO in the place of a file cannot hang the open.
int OpenInFolder(const char* name) {
  return openat(Folder, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
}

int Open(const char* name) {
  if (std::strchr(name, '/') != nullptr) return -1;
  int descriptor = OpenInFolder(name);
  char chosen[NameBytes];
  if (descriptor < 0 && errno == ENOENT && NameInFolder(name, chosen) &&
      std::strcmp(chosen, name) != 0) {
    descriptor = OpenInFolder(chosen);
  }
  if (descriptor < 0) return -1;
  struct stat status;
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) ||
      fcntl(descriptor, F_SETFL, 0) != 0) {
    close(descriptor);
    return -1;
  }
  return descriptor;
}

std::int64_t Read(int handle, std::uint8_t* bytes, std::size_t count) {
  ssize_t done;
  do {
    done = read(handle, bytes, count);
  } while (done < 0 && errno == EINTR);
  return done < 0 ? -errno : done;
}

std::int64_t Size(int handle) {
  struct stat status;
  return fstat(handle, &status) != 0 ? -errno : status.st_size;
}

int Close(int handle) { return close(handle) != 0 ? errno : 0; }

}  // namespace

const IssueFiles IssueFolderFiles = {Open, Read, Size, Close};

bool OpenIssueFolder(const char* path) {
  int folder = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return false;
  CloseIssueFolder();
  Folder = folder;
  return true;
}

void CloseIssueFolder() {
  if (Folder >= 0) close(Folder);
  Folder = -1;
}
