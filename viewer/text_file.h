// A text file of the issue, read by the one set of line reading rules: a line
// ends at CR or CR LF, 1Ah ends the file, at most 80 characters of a line are
// kept and the rest of it is skipped. Memory stays fixed whatever the size of
// the file or of one line.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/text.h"

constexpr std::size_t TextFileBufferBytes = 128 * 1024;

struct TextFile {
  int Descriptor = -1;
  std::uint8_t Buffer[TextFileBufferBytes];
  std::size_t Position = 0;  // next byte to read in Buffer
  std::size_t Filled = 0;    // bytes of Buffer that hold file data
  std::size_t MarkAt = 0;    // offset of the first 1Ah in Buffer at or after Position, or Filled
  bool MarkSeen = false;     // a 1Ah has been reached: the file ends there
};

// Opens a regular file by its name, unchanged, in the current directory.
// Anything that is not a regular file (a directory, a FIFO, a device) does
// not open. Returns false on any failure.
template <std::size_t N>
bool OpenTextFile(TextFile& file, const Text<N>& name);
bool OpenTextFileNamed(TextFile& file, const char* name);

// True when no byte is left or the next byte is 1Ah; consumes nothing.
bool TextFileAtEnd(TextFile& file);

// Reads one line into line (its first 80 bytes) and skips the rest of it.
void ReadTextLine(TextFile& file, Text<80>& line);

void CloseTextFile(TextFile& file);
// Closes without reporting (for tearing down after the run has ended).
void CloseTextFileQuietly(TextFile& file);

template <std::size_t N>
bool OpenTextFile(TextFile& file, const Text<N>& name) {
  char path[N + 1];
  for (std::size_t i = 0; i < name.Length; ++i) {
    // A NUL cannot be part of a path; such a name names no file.
    if (name.Chars[i] == 0) return false;
    path[i] = static_cast<char>(name.Chars[i]);
  }
  path[name.Length] = '\0';
  return OpenTextFileNamed(file, path);
}
