// Random terminal input through the key decoder, in random chunks with
// random final flags, the way the terminal backend feeds it: a buffer of
// undecoded bytes, the key queue read at random moments. The decoder must
// never consume more than it was given, must take everything when told the
// input is final and the queue has room, must not hold on to more than a
// short unfinished sequence, and must never queue half a key: every 0 in the
// queue is followed by a non-zero scan code.
#include <fuzzer/FuzzedDataProvider.h>

#include <curses.h>
#include <term.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

#include "dos/console.h"
#include "terminal/keys/key_decoder.h"
#include "terminal/keys/key_strings.h"

namespace {

// The backend's buffer of bytes read but not yet decoded.
constexpr std::size_t PendingCapacity = 256;
// The longest unfinished sequence worth waiting for; anything longer held
// back would let garbage fill the buffer and stall the input.
constexpr std::size_t MaxWaitingBytes = 64;
// The most codes one byte of input can add to the queue.
constexpr std::size_t MostCodesPerByte = 2;

void Fail(const char* what) {
  std::fprintf(stderr, "key decoder: %s\n", what);
  std::abort();
}

void Expect(bool holds, const char* what) {
  if (!holds) Fail(what);
}

void Nothing() {}
void NoPause(int) {}
const ConsoleBackend QuietBackend = {Nothing, Nothing, Nothing, NoPause, nullptr};

struct Feed {
  std::uint8_t Pending[PendingCapacity];
  std::size_t PendingCount = 0;
  bool ScanCodeNext = false;  // the last code read was the 0 of an extended key
};

// Reads up to count codes from the queue, pairing each 0 with its scan code.
void ReadKeys(Feed& feed, std::size_t count) {
  BreakRequested = 0;  // a Ctrl+C byte sets it; here only the keys matter
  for (std::size_t n = 0; n < count && KeyAvailable(); ++n) {
    std::uint8_t code = GetKey();
    if (feed.ScanCodeNext) {
      Expect(code != 0, "an extended key with scan code 0");
      feed.ScanCodeNext = false;
    } else {
      feed.ScanCodeNext = code == 0;
    }
  }
  if (!KeyAvailable()) Expect(!feed.ScanCodeNext, "a 0 queued without its scan code");
}

void Decode(Feed& feed, bool final) {
  std::size_t room = KeyQueueRoom();
  bool roomForAll = room >= MostCodesPerByte * feed.PendingCount;
  std::size_t used = DecodeKeys(feed.Pending, feed.PendingCount, final);
  Expect(used <= feed.PendingCount, "consumed more bytes than it was given");
  Expect(room - KeyQueueRoom() <= MostCodesPerByte * used, "more codes than bytes allow");
  std::size_t left = feed.PendingCount - used;
  if (roomForAll && final) Expect(left == 0, "final input left bytes unconsumed");
  if (roomForAll) Expect(left <= MaxWaitingBytes, "holds back too much unfinished input");
  std::memmove(feed.Pending, feed.Pending + used, left);
  feed.PendingCount = left;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  int status = 0;
  if (setupterm("xterm-256color", STDERR_FILENO, &status) != OK) {
    std::fprintf(stderr, "key decoder: no terminfo entry, only the common key forms\n");
  }
  LoadKeyTable();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  StartConsole(QuietBackend);
  DecodeKeys(nullptr, 0, true);  // nothing left half-read by the last input
  static Feed feed;
  feed = Feed{};
  while (input.remaining_bytes() > 0) {
    std::size_t room = PendingCapacity - feed.PendingCount;
    std::vector<std::uint8_t> chunk =
        input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange<std::size_t>(0, room));
    if (!chunk.empty()) std::memcpy(feed.Pending + feed.PendingCount, chunk.data(), chunk.size());
    feed.PendingCount += chunk.size();
    Decode(feed, input.ConsumeIntegralInRange(0, 3) == 0);
    ReadKeys(feed, input.ConsumeIntegralInRange<std::size_t>(0, KeyQueueCapacity));
  }
  // No more input comes: what is left is decided, with the queue emptied.
  ReadKeys(feed, KeyQueueCapacity);
  Decode(feed, true);
  ReadKeys(feed, KeyQueueCapacity);
  return 0;
}
