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

// A regular file, or a link to one: what DOS would see as a file. Looked at
// without opening, so that a FIFO cannot hang it.
NameKind KindOf(const char* name) {
  struct stat status;
  return fstatat(Folder, name, &status, 0) == 0 && S_ISREG(status.st_mode) ? NameKind::RegularFile
                                                                          : NameKind::NoFile;
}

// The name in the folder that stands for wanted by the case rule, into
// chosen; false when there is none. The folder's entries are read through a
// fixed buffer, in the order the file system gives them: the rule does not
// depend on it. The exact name, when it is a file, is taken without a search.
bool NameInFolder(const char* wanted, char (&chosen)[NameBytes]) {
  alignas(dirent64) static char entries[16 * 1024];
  if (std::strlen(wanted) >= NameBytes || std::strchr(wanted, '/') != nullptr) return false;
  std::strcpy(chosen, wanted);
  if (KindOf(wanted) == NameKind::RegularFile) return true;
  bool found = false;
  if (lseek(Folder, 0, SEEK_SET) != 0) return false;
  for (;;) {
    ssize_t count = getdents64(Folder, entries, sizeof entries);
    if (count <= 0) return found;
    for (ssize_t at = 0; at < count;) {
      const dirent64* entry = reinterpret_cast<const dirent64*>(entries + at);
      at += entry->d_reclen;
      if (SameNameIgnoringCase(wanted, entry->d_name) &&
          BetterNameFor(wanted, entry->d_name, KindOf(entry->d_name), found ? chosen : nullptr)) {
        std::strcpy(chosen, entry->d_name);  // as long as wanted
        found = true;
      }
    }
  }
}

// Non-blocking, so that a FIFO put in the place of a file since it was looked
// at cannot hang the open.
int Open(const char* name) {
  char chosen[NameBytes];
  if (!NameInFolder(name, chosen)) return -1;
  int descriptor = openat(Folder, chosen, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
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
