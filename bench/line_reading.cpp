#include "bench/line_reading.h"

#include <stdexcept>
#include <string>

#include "dos/line_reader.h"

std::uint64_t ReadAllLines(const char* path) {
  static TextFile file;  // its buffer is too big for the stack of a benchmark thread
  static Text<80> line;
  if (!OpenTextFileNamed(file, path)) throw std::runtime_error(std::string("cannot open ") + path);
  std::uint64_t lines = 0;
  while (!TextFileAtEnd(file)) {
    ReadTextLine(file, line);
    ++lines;
  }
  CloseTextFile(file);
  return lines;
}
