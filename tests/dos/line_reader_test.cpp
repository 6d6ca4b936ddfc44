// The line reading rules: CR and CR LF end a line, a lone LF is text, 1Ah
// ends the file, 80 characters are kept and the rest of a line is skipped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/line_reader.h"
#include "support/test_support.h"

namespace {

std::vector<std::string> ReadAllLines(const std::string& bytes) {
  IssueDirectory directory;
  directory.Write("FILE.TXT", bytes);
  static TextFile file;
  EXPECT_TRUE(OpenTextFileNamed(file, "FILE.TXT"));
  std::vector<std::string> lines;
  Text<80> line;
  while (!TextFileAtEnd(file)) {
    ReadTextLine(file, line);
    lines.emplace_back(reinterpret_cast<const char*>(line.Chars), line.Length);
  }
  CloseTextFile(file);
  return lines;
}

struct LineCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

TEST(LineReader, SplitsBytesIntoLinesByTheRules) {
  const std::string eighty(80, 'a');
  // Bytes one bit away from CR or 1Ah, next to a CR, and far enough from
  // the end that a whole 64-byte block holds them (the tail is read apart).
  const std::string nearMisses = "\x0c\x8d\x0e\x0f\x1b\x9a\x18\x19\x8c\xfd";
  const std::string seventy(70, 'a');
  const LineCase cases[] = {
      {"empty file", "", {}},
      {"CR LF lines", "one\r\ntwo\r\n", {"one", "two"}},
      {"CR alone ends a line", "one\rtwo\r", {"one", "two"}},
      {"lone LF is part of the line", "one\ntwo\r\n", {"one\ntwo"}},
      {"LF lines read as one line", "a\nb\nc\n", {"a\nb\nc\n"}},
      {"only one LF after CR is skipped", "a\r\n\nb\r\n", {"a", "\nb"}},
      {"CR CR makes an empty line", "a\r\rb", {"a", "", "b"}},
      {"empty lines count", "\r\n\r\nx\r\n", {"", "", "x"}},
      {"last line without line end", "one\r\ntwo", {"one", "two"}},
      {"1Ah first: nothing", "\x1a" "text\r\n", {}},
      {"1Ah ends the file mid-line", "one\r\ntw\x1ao\r\nthree\r\n", {"one", "tw"}},
      {"line end then 1Ah adds no line", "one\r\n\x1a", {"one"}},
      {"CR then 1Ah: LF not there", "one\r\x1a\n", {"one"}},
      {"80 characters kept whole", eighty + "\r\n", {eighty}},
      {"81st character and after skipped", eighty + "bcd\r\nnext\r\n", {eighty, "next"}},
      {"long line cut and 1Ah in its rest", eighty + "b\x1a" "c\r\n", {eighty}},
      {"control bytes and tabs kept", std::string("\t\x1b[2J\x0c\x00\x07\r\n", 9),
       {std::string("\t\x1b[2J\x0c\x00\x07", 8)}},
      {"high bytes kept", "\xc9\xcd\xbb\x82\xff\r\n", {"\xc9\xcd\xbb\x82\xff"}},
      {"near misses of CR and 1Ah are text", nearMisses + "\r\x0c\r\x8d\r\n" + seventy + "\r\n",
       {nearMisses, "\x0c", "\x8d", seventy}},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadAllLines(c.bytes), c.lines) << c.name;
}

TEST(LineReader, BufferEdgesAndAHugeLineKeepNothingExtra) {
  // A line straddling the internal buffer, a line far longer than the buffer,
  // and a 1Ah placed beyond the first buffer.
  std::string bytes(TextFileBufferBytes - 3, 'x');
  bytes += "\r\nafter\r\n";
  bytes += std::string(3 * TextFileBufferBytes + 17, 'y') + "\r\nlast\r\n\x1aignored\r\n";
  auto lines = ReadAllLines(bytes);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], std::string(80, 'x'));
  EXPECT_EQ(lines[1], "after");
  EXPECT_EQ(lines[2], std::string(80, 'y'));
  EXPECT_EQ(lines[3], "last");
}

TEST(LineReader, CrLfSplitAcrossTheBufferEdgeSkipsTheLf) {
  std::string bytes(TextFileBufferBytes - 1, 'x');
  bytes += "\r\nnext\r\n";  // the CR is the buffer's last byte, the LF the next one's first
  auto lines = ReadAllLines(bytes);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "next");
}

TEST(LineReader, AnyLineLengthAndEmptyRunsAcrossTheBuffer) {
  // Line ends at every offset within and across 64-byte blocks, lines longer
  // than the 128 bytes after a line end, and thousands of empty lines.
  std::string bytes;
  std::vector<std::string> expected;
  for (int round = 0; bytes.size() < 3 * TextFileBufferBytes; ++round) {
    for (int length = 0; length <= 300; ++length) {
      std::string line(static_cast<std::size_t>(length), static_cast<char>('a' + (length + round) % 26));
      bytes += line + (length % 3 == 0 ? "\r" : "\r\n");
      expected.push_back(line.substr(0, 80));
    }
    bytes += std::string(5000, '\r');
    expected.insert(expected.end(), 5000, "");
  }
  EXPECT_EQ(ReadAllLines(bytes), expected);
}

// Kept to its size at the start, the reader never reads what is appended
// later, not even onto a last line that has no line end; the file spans more
// than one read so that the limit holds across reads.
TEST(LineReader, KeptToItsSizeIgnoresWhatIsAppended) {
  IssueDirectory directory;
  std::string bytes;
  std::vector<std::string> expected;
  for (int n = 0; n < 3000; ++n) {
    expected.push_back("line " + std::string(70, static_cast<char>('a' + n % 26)));
    bytes += expected.back() + "\r\n";
  }
  bytes += "last";
  expected.push_back("last");
  directory.Write("GROWS.007", bytes);
  static TextFile file;
  ASSERT_TRUE(OpenTextFileNamed(file, "GROWS.007"));
  KeepTextFileToItsSize(file);
  directory.Write("GROWS.007", bytes + bytes);
  std::vector<std::string> lines;
  Text<80> line;
  while (!TextFileAtEnd(file)) {
    ReadTextLine(file, line);
    lines.emplace_back(reinterpret_cast<const char*>(line.Chars), line.Length);
  }
  CloseTextFile(file);
  EXPECT_EQ(lines, expected);
}

TEST(LineReader, OnlyRegularFilesOpen) {
  IssueDirectory directory;
  static TextFile file;
  ASSERT_EQ(system("mkdir DIR.007 && mkfifo FIFO.007 && ln -s /dev/null DEV.007 && "
                   "echo x > LOCKED.007 && chmod 000 LOCKED.007"), 0);
  FilePermissionsApply asAnyUser;  // root, too, is refused LOCKED.007
  for (const char* name : {"DIR.007", "FIFO.007", "DEV.007", "MISSING.007", "LOCKED.007"}) {
    EXPECT_FALSE(OpenTextFileNamed(file, name)) << name;
  }
}

}  // namespace
