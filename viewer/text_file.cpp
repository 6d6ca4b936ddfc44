#include "viewer/text_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/program_end.h"

namespace {

constexpr std::uint8_t CarriageReturn = 0x0D;
constexpr std::uint8_t LineFeed = 0x0A;
constexpr std::uint8_t EndOfFileMark = 0x1A;

void FindMark(TextFile& file) {
  const void* mark = std::memchr(file.Buffer + file.Position, EndOfFileMark,
                                 file.Filled - file.Position);
  file.MarkAt = mark ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(mark) - file.Buffer)
                     : file.Filled;
}

// Makes at least one byte available unless the file has ended. Returns the
// number of bytes before the end-of-file mark or the physical end.
std::size_t Available(TextFile& file) {
  if (file.Position < file.MarkAt) return file.MarkAt - file.Position;  // the common case
  if (file.MarkSeen) return 0;
  if (file.Position == file.Filled) {
    ssize_t count;
    do {
      count = read(file.Descriptor, file.Buffer, sizeof file.Buffer);
    } while (count < 0 && errno == EINTR);
    if (count < 0) FatalIoError(errno);
    file.Position = 0;
    file.Filled = static_cast<std::size_t>(count);
    FindMark(file);
  }
  if (file.Position == file.MarkAt && file.MarkAt < file.Filled) file.MarkSeen = true;
  return file.MarkAt - file.Position;
}

// Consumes bytes up to the next CR, the mark or the end, keeping the first 80
// of them in line. Returns true when it stopped at a CR
// (which it leaves unconsumed).
bool TakeUntilCarriageReturn(TextFile& file, Text<80>& line) {
  for (;;) {
    std::size_t available = Available(file);
    if (available == 0) return false;
    const std::uint8_t* start = file.Buffer + file.Position;
    const void* cr = std::memchr(start, CarriageReturn, available);
    std::size_t run = cr ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(cr) - start)
                         : available;
    std::size_t room = 80 - line.Length;
    std::size_t copy = run < room ? run : room;
    std::memcpy(line.Chars + line.Length, start, copy);
    line.Length += copy;
    file.Position += run;
    if (cr) return true;
  }
}

}  // namespace

bool OpenTextFileNamed(TextFile& file, const char* name) {
  // Non-blocking, so that a FIFO in the place of a file cannot hang the open.
  int descriptor = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) return false;
  struct stat status;
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) ||
      fcntl(descriptor, F_SETFL, 0) != 0) {
    close(descriptor);
    return false;
  }
  file.Descriptor = descriptor;
  file.Position = file.Filled = file.MarkAt = 0;
  file.MarkSeen = false;
  return true;
}

bool TextFileAtEnd(TextFile& file) { return Available(file) == 0; }

void ReadTextLine(TextFile& file, Text<80>& line) {
  line.Clear();
  if (!TakeUntilCarriageReturn(file, line)) return;
  ++file.Position;  // the CR
  if (Available(file) > 0 && file.Buffer[file.Position] == LineFeed) ++file.Position;
}

void CloseTextFile(TextFile& file) {
  int descriptor = file.Descriptor;
  file.Descriptor = -1;
  if (descriptor >= 0 && close(descriptor) != 0) FatalIoError(errno);
}

void CloseTextFileQuietly(TextFile& file) {
  if (file.Descriptor >= 0) close(file.Descriptor);
  file.Descriptor = -1;
}
