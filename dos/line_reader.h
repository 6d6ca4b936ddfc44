// A text file of the issue, read by the one set of line reading rules: a line
// ends at CR or CR LF, 1Ah ends the file, at most 80 characters of a line are
// kept and the rest of it is skipped. Memory stays fixed whatever the size of
// the file or of one line.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dos/text.h"

constexpr std::size_t TextFileBufferBytes = 128 * 1024;

// While the rest of a long line is skipped, the console is served (the break
// key, a suspend) after every this many bytes.
constexpr std::uint64_t TextFileServiceBytes = 8 << 20;

// Bytes after the buffer that a line's copy may load but never keeps.
constexpr std::size_t TextFileCopySlack = 80;

struct TextFile {
  int Handle = -1;  // of the files (dos/issue_files.h), or -1
  alignas(64) std::uint8_t Buffer[TextFileBufferBytes + TextFileCopySlack];
  // Bit b of word w is set when Buffer[64 w + b] is a CR before Limit, and
  // the bit of Limit itself is set too, so that a search for the next line
  // end always stops. Made once per read: a line's end is then the next set
  // bit, not the result of a search through the bytes. The two words after
  // the limit's may be looked at, never used.
  std::uint64_t CarriageReturns[TextFileBufferBytes / 64 + 3];
  std::size_t Word = 0;       // the map word the search for the next CR starts in
  std::uint64_t Bits = 0;     // that word without the bits of the CRs consumed
  std::size_t Position = 0;   // next byte to read in Buffer
  std::size_t Filled = 0;     // bytes of Buffer that hold file data
  std::size_t Limit = 0;      // the first 1Ah in Buffer, or Filled
  bool MarkFound = false;     // the first 1Ah is at Limit: the file ends there
  std::uint64_t Unread = UINT64_MAX;  // bytes the reader may still take from the file
};

// Opens a file of the issue by its DOS name, through the files that
// are installed (dos/issue_files.h), after bringing the screen up to date.
// Returns false when it does not open.
template <std::size_t N>
bool OpenTextFile(TextFile& file, const Text<N>& name);
bool OpenTextFileNamed(TextFile& file, const char* name);

// Ends the file, for this reader, at the size it has now: bytes written to
// it later (by a printer that appends to this very file) are never read.
// Call it before the first read.
void KeepTextFileToItsSize(TextFile& file);

// True when no byte is left or the next byte is 1Ah; consumes nothing.
// With bytes of the buffer left before the limit it is not, and that is
// known without a call; otherwise TextFileEnded reads on to tell.
bool TextFileEnded(TextFile& file);
inline bool TextFileAtEnd(TextFile& file) { return file.Position >= file.Limit && TextFileEnded(file); }

// Reads one line into line (its first 80 bytes) and skips the rest of it.
// A line longer than TextFileServiceBytes serves the console as it goes, so
// the break key ends the run however long the line, and what was written
// before it is shown.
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
