#include "web/web_issue_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Only regular files open; the page's folder holds nothing else, but a
// directory in a file's place is refused as on the terminal.
int Open(const char* name) {
  int descriptor = open(name, O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return -1;
  struct stat status;
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(descriptor);
    return -1;
  }
  return descriptor;
}

std::int64_t Read(int handle, std::uint8_t* bytes, std::size_t count) {
  ssize_t done = read(handle, bytes, count);
  return done < 0 ? -errno : done;
}

std::int64_t Size(int handle) {
  struct stat status;
  return fstat(handle, &status) != 0 ? -errno : status.st_size;
}

int Close(int handle) { return close(handle) != 0 ? errno : 0; }

}  // namespace

const IssueFiles WebIssueFiles = {Open, Read, Size, Close};
