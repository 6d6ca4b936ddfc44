#include "terminal/leave.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "terminal/clock.h"

namespace {

volatile std::sig_atomic_t Prepared = 0;
termios ShellModes;
int OutputFlags = 0;  // standard output's file status flags before the program
char LeaveBytes[LeavingBytesRoom];
std::size_t LeaveCount = 0;

volatile std::sig_atomic_t SizeRestoreDue = 0;
int AskedColumns = 0;
int AskedRows = 0;
char SizeRestoreBytes[32];
std::size_t SizeRestoreCount = 0;

volatile std::sig_atomic_t Dropped = 0;

std::size_t CopyBytes(char* target, std::size_t capacity, const char* bytes, std::size_t count) {
  std::size_t kept = count < capacity ? count : capacity;
  std::memcpy(target, bytes, kept);
  return kept;
}

// Waits until the terminal takes more, until the stall limit; false when it
// did not (and from then on nothing is waited for).
bool WaitForRoom(long long stallEndMs) {
  for (;;) {
    long long left = Dropped ? 0 : stallEndMs - NowMs();
    pollfd ready = {STDOUT_FILENO, POLLOUT, 0};
    int result = poll(&ready, 1, left > 0 ? static_cast<int>(left) : 0);
    if (result > 0 && (ready.revents & POLLOUT)) return true;
    if (result < 0 && errno == EINTR && left > 0) continue;
    Dropped = 1;
    return false;
  }
}

bool WriteWithoutBlocking(const char* bytes, std::size_t count) {
  long long stallEndMs = NowMs() + LeavingStallMs;
  while (count > 0) {
    ssize_t written = write(STDOUT_FILENO, bytes, count);
    if (written > 0) {
      bytes += written;
      count -= static_cast<std::size_t>(written);
      stallEndMs = NowMs() + LeavingStallMs;
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!WaitForRoom(stallEndMs)) return false;
    } else {
      Dropped = 1;  // the terminal is gone
      return false;
    }
  }
  return true;
}

// The terminal's size now is the one the program asked for. (The ioctl is a
// plain system call, safe in a signal handler.)
bool StillAskedSize() {
  winsize size;
  return ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col == AskedColumns &&
         size.ws_row == AskedRows;
}

}  // namespace

void PrepareLeaving(const termios& shellModes, const char* bytes, std::size_t count) {
  Prepared = 0;
  ShellModes = shellModes;
  int flags = fcntl(STDOUT_FILENO, F_GETFL);
  OutputFlags = flags < 0 ? 0 : flags;
  LeaveCount = CopyBytes(LeaveBytes, sizeof LeaveBytes, bytes, count);
  SizeRestoreDue = 0;
  Dropped = 0;
  Prepared = 1;
}

void PrepareSizeRestore(int columnCount, int rowCount, const char* bytes, std::size_t count) {
  SizeRestoreDue = 0;
  AskedColumns = columnCount;
  AskedRows = rowCount;
  SizeRestoreCount = CopyBytes(SizeRestoreBytes, sizeof SizeRestoreBytes, bytes, count);
  SizeRestoreDue = 1;
}

bool WriteWhileLeaving(const char* bytes, std::size_t count) {
  int savedErrno = errno;
  fcntl(STDOUT_FILENO, F_SETFL, OutputFlags | O_NONBLOCK);
  bool complete = WriteWithoutBlocking(bytes, count);
  fcntl(STDOUT_FILENO, F_SETFL, OutputFlags);
  errno = savedErrno;
  return complete;
}

void GiveBackTerminal(bool restoreSize) {
  if (!Prepared) return;
  WriteWhileLeaving(LeaveBytes, LeaveCount);
  if (restoreSize && SizeRestoreDue && StillAskedSize()) WriteWhileLeaving(SizeRestoreBytes, SizeRestoreCount);
  // Now: draining would wait for ever on a terminal that stopped reading,
  // and what is queued was already processed for output.
  tcsetattr(STDIN_FILENO, TCSANOW, &ShellModes);
}

bool LeavingDroppedOutput() { return Dropped != 0; }

void StopBlockingOutput() {
  if (Prepared) fcntl(STDOUT_FILENO, F_SETFL, OutputFlags | O_NONBLOCK);
}

void ForgetDroppedOutput() { Dropped = 0; }
