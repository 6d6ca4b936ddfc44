#include "terminal/input.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "dos/console.h"
#include "dos/program_end.h"
#include "terminal/clock.h"
#include "terminal/escape_delay.h"
#include "terminal/keys/key_decoder.h"

namespace {

// A lone Esc is told from the start of an escape sequence by the time that
// passes without another byte (ESCDELAY, read as the terminal is taken).
long long EscapeDelayUs = 0;

// Bytes read but not yet decoded: the start of an escape sequence, or keys
// waiting for room in the key queue.
std::uint8_t Pending[256];
std::size_t PendingCount = 0;
long long PendingSinceUs = 0;  // when the last byte arrived

void Decode(bool final) {
  std::size_t used = DecodeKeys(Pending, PendingCount, final);
  std::memmove(Pending, Pending + used, PendingCount - used);
  PendingCount -= used;
}

bool EscapeDelayOver() { return NowUs() - PendingSinceUs >= EscapeDelayUs; }

// More input is read only while it can be decoded: with room in the key
// queue, what the reader types waits in the terminal's own buffer.
bool CanTakeInput() {
  return PendingCount < sizeof Pending && KeyQueueRoom() >= LongestKeyCodes;
}

void ReadInput() {
  ssize_t count = read(STDIN_FILENO, Pending + PendingCount, sizeof Pending - PendingCount);
  if (count > 0) {
    PendingCount += static_cast<std::size_t>(count);
    PendingSinceUs = NowUs();
    Decode(false);
    return;
  }
  if (count == 0) FatalIoError(EIO);  // the terminal is gone
  if (errno != EINTR && errno != EAGAIN) FatalIoError(errno);
}

int PollTimeoutMs(long long untilUs) {
  if (untilUs < 0) return -1;
  long long left = untilUs - NowUs();
  if (left <= 0) return 0;
  return static_cast<int>((left + 999) / 1000);
}

}  // namespace

void ResetTerminalInput() {
  PendingCount = 0;
  EscapeDelayUs = EscapeDelayMs(std::getenv("ESCDELAY")) * 1000LL;
}

SignalEvents ServeTerminalInput(long long untilUs) {
  if (PendingCount > 0) {
    Decode(false);  // the key queue may have room again
    // Kept bytes wait for room without a timer; with room, an unfinished
    // escape sequence is decided when the delay is over.
    if (PendingCount > 0 && KeyQueueRoom() >= LongestKeyCodes) {
      long long escapeEndUs = PendingSinceUs + EscapeDelayUs;
      if (untilUs < 0 || escapeEndUs < untilUs) untilUs = escapeEndUs;
    }
  }
  pollfd watched[2] = {
      {SignalWakeDescriptor(), POLLIN, 0},
      {STDIN_FILENO, static_cast<short>(CanTakeInput() ? POLLIN : 0), 0},
  };
  int ready = poll(watched, 2, PollTimeoutMs(untilUs));
  if (ready < 0 && errno != EINTR) FatalIoError(errno);
  SignalEvents events = {};
  if (ready > 0 && watched[0].revents != 0) events = TakeSignalEvents();
  if (ready > 0 && (watched[1].revents & POLLIN)) {
    ReadInput();
  } else if (ready > 0 && (watched[1].revents & (POLLHUP | POLLERR | POLLNVAL))) {
    FatalIoError(EIO);
  }
  if (PendingCount > 0 && KeyQueueRoom() >= LongestKeyCodes && EscapeDelayOver()) Decode(true);
  return events;
}
