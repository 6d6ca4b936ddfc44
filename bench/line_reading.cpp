#include "bench/line_reading.h"

#include <stdexcept>
#include <string>

#include "dos/line_reader.h"
#include "terminal/issue/issue_folder.h"

std::uint64_t ReadAllLines(const char* path) {
  static TextFile file;  // its buffer is too big for the stack of a benchmark thread
  static Text<80> line;
  // Through the folder's issue files, as the program reads: the folder, then
  // the name in it.
  std::string whole(path);
  std::size_t slash = whole.rfind('/');
  std::string folder = slash == std::string::npos ? "." : whole.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? whole : whole.substr(slash + 1);
  if (!OpenIssueFolder(folder.c_str())) throw std::runtime_error("cannot open the folder of " + whole);
  InstallIssueFiles(IssueFolderFiles);
  if (!OpenTextFileNamed(file, name.c_str())) throw std::runtime_error("cannot open " + whole);
  std::uint64_t lines = 0;
  while (!TextFileAtEnd(file)) {
    ReadTextLine(file, line);
    ++lines;
  }
  CloseTextFile(file);
  CloseIssueFolder();
  return lines;
}
