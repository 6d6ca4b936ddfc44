#include "terminal/output.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "dos/console.h"
#include "dos/program_end.h"
#include "terminal/signals.h"

int WriteAll(int descriptor, const char* bytes, std::size_t count) {
  while (count > 0) {
    // Checked before every write: the break key's and Ctrl+Z's handlers also
    // make the output non-blocking, so a write after them cannot hang.
    if (BreakRequested) return WriteCutByBreak;
    if (SuspendRequested()) return WriteCutBySuspend;
    ssize_t written = write(descriptor, bytes, count);
    if (written > 0) {
      bytes += written;
      count -= static_cast<std::size_t>(written);
    } else if (written == 0) {
      return EIO;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // Woken now and then, for a signal that came just before the wait.
      constexpr int BreakCheckMs = 100;
      pollfd ready = {descriptor, POLLOUT, 0};
      if (poll(&ready, 1, BreakCheckMs) < 0 && errno != EINTR) return errno;
    } else if (errno != EINTR) {
      return errno;
    }
  }
  return 0;
}

bool WriteFrame(const char* bytes, std::size_t count) {
  int result = WriteAll(STDOUT_FILENO, bytes, count);
  if (result == WriteCutByBreak || result == WriteCutBySuspend) return false;
  if (result != 0) FatalIoError(result);
  return true;
}
