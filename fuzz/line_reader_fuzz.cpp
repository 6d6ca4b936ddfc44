// Random files through the line reader. The file is read from memory, line
// by line until its end; every line must be at most 80 bytes, hold
// no CR, and be the start of its line in the file before the first 1Ah, as a
// plain model of the reading rules splits it. The read must always end.
//
// The first input byte can put a long filler line first, so that the fuzzed
// bytes straddle the edge of the reader's buffer.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "dos/issue_files.h"
#include "dos/line_reader.h"

namespace {

constexpr std::size_t KeptBytes = 80;

// The file, held in memory and read through the issue's files as the
// program reads them.
std::string Contents;
std::size_t ReadAt = 0;

int OpenContents(const char*) {
  ReadAt = 0;
  return 0;
}
std::int64_t ReadContents(int, std::uint8_t* bytes, std::size_t count) {
  std::size_t given = std::min(count, Contents.size() - ReadAt);
  std::memcpy(bytes, Contents.data() + ReadAt, given);
  ReadAt += given;
  return static_cast<std::int64_t>(given);
}
std::int64_t SizeOfContents(int) { return static_cast<std::int64_t>(Contents.size()); }
int CloseContents(int) { return 0; }
constexpr IssueFiles InMemory = {OpenContents, ReadContents, SizeOfContents, CloseContents};

void Fail(const char* what) {
  std::fprintf(stderr, "line reader: %s\n", what);
  std::abort();
}

// The first byte: bit 0 puts a filler line first, so long that the fuzzed
// bytes begin 0 to 63 bytes (bits 2-7) before the edge of the reader's
// buffer; bit 1 ends the filler with CR LF, else the fuzzed bytes go on with
// its line.
std::string FileContents(const std::uint8_t* data, std::size_t size) {
  std::string contents;
  if (size == 0) return contents;
  if (data[0] & 1) {
    contents.assign(TextFileBufferBytes - (data[0] >> 2), 'x');
    if (data[0] & 2) contents.replace(contents.size() - 2, 2, "\r\n");
  }
  contents.append(reinterpret_cast<const char*>(data + 1), size - 1);
  return contents;
}

// The lines the reading rules give: the bytes before the first 1Ah, cut at
// each CR, one LF right after a CR skipped, each line cut to 80 bytes.
std::vector<std::string> ModelLines(std::string_view contents) {
  std::string_view text = contents.substr(0, contents.find('\x1a'));
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\r', at);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(at, std::min(end - at, KeptBytes)));
    at = end + 1;
    if (at < text.size() && text[at] == '\n') ++at;
  }
  return lines;
}

// Reads the file to its end. Each line takes at least one byte, so more
// lines than bytes means the reader no longer moves.
std::vector<std::string> ReaderLines(std::size_t fileBytes) {
  static TextFile file;
  if (!OpenTextFileNamed(file, "FILE1.007")) Fail("the file does not open");
  std::vector<std::string> lines;
  for (;;) {
    bool atEnd = TextFileAtEnd(file);
    if (TextFileAtEnd(file) != atEnd) Fail("the end-of-file test consumed something");
    if (atEnd) break;
    if (lines.size() > fileBytes) Fail("the reader makes no progress");
    Text<80> line;
    ReadTextLine(file, line);
    lines.emplace_back(reinterpret_cast<const char*>(line.Chars), line.Length);
  }
  CloseTextFile(file);
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InstallIssueFiles(InMemory);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Contents = FileContents(data, size);
  const std::string& contents = Contents;

  std::vector<std::string> lines = ReaderLines(contents.size());
  std::string_view beforeMark = std::string_view(contents).substr(0, contents.find('\x1a'));
  std::size_t bytesInLines = 0;
  for (const std::string& line : lines) {
    if (line.size() > KeptBytes) Fail("a line longer than 80 bytes");
    if (line.find('\r') != std::string::npos) Fail("a line holds a CR");
    bytesInLines += line.size();
  }
  if (bytesInLines > beforeMark.size()) Fail("bytes from at or after the first 1Ah");
  std::vector<std::string> expected = ModelLines(contents);
  if (lines.size() != expected.size()) Fail("a different number of lines");
  for (std::size_t n = 0; n < lines.size(); ++n) {
    if (lines[n] != expected[n]) Fail("a line is not the start of its line in the file");
  }
  return 0;
}
