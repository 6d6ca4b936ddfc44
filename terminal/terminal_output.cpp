/*
 * Sends bytes to a descriptor until all are out or an error stops it; WriteFrame turns such an
 * error into the end of the run.
 */
#include "terminal/terminal_output.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "console/program_end.h"

int WriteAll(int descriptor, const char* bytes, std::size_t count) {
  while (count > 0) {
    ssize_t written = write(descriptor, bytes, count);
    if (written > 0) {
      bytes += written;
      count -= static_cast<std::size_t>(written);
    } else if (written == 0) {
      // Repeating a write that takes nothing could go on forever.
      return EIO;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      pollfd ready = {descriptor, POLLOUT, 0};
      if (poll(&ready, 1, -1) < 0 && errno != EINTR) return errno;
    } else if (errno != EINTR) {
      return errno;
    }
  }
  return 0;
}

void WriteFrame(const char* bytes, std::size_t count) {
  int error = WriteAll(STDOUT_FILENO, bytes, count);
  if (error != 0) FatalIoError(error);
}
