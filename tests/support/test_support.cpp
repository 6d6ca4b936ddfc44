#include "support/test_support.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

#include "dos/issue_files.h"
#include "reader/reader_run.h"
#include "terminal/issue/issue_folder.h"

IssueDirectory::IssueDirectory() {
  std::string pattern = ZOP_TEST_SCRATCH_DIR "/issue-XXXXXX";
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed in " ZOP_TEST_SCRATCH_DIR);
  root_ = pattern;
  char here[4096];
  if (!getcwd(here, sizeof here)) throw std::runtime_error("getcwd failed");
  previous_ = here;
  if (chdir(root_.c_str()) != 0) throw std::runtime_error("chdir failed");
  if (!OpenIssueFolder(root_.c_str())) throw std::runtime_error("the folder does not open");
  InstallIssueFiles(IssueFolderFiles);
}

IssueDirectory::~IssueDirectory() {
  CloseIssueFolder();
  if (chdir(previous_.c_str()) != 0) std::abort();
  std::string command = "rm -rf '" + root_ + "'";
  if (std::system(command.c_str()) != 0) std::abort();
}

void IssueDirectory::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(Path(name), std::ios::binary);
  out << bytes;
}

std::string IssueDirectory::Path(const std::string& name) const { return root_ + "/" + name; }

int RunWithKeys(std::vector<ScriptedKey> keys, const PrinterPort& printer) {
  LoadScript(std::move(keys));
  return RunReader(TestConsoleBackend, printer);
}

std::string NumberedLines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "Line " + std::to_string(i) + "\r\n";
  return text;
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

std::optional<std::string> ReadIssueFileThrough(const char* name) {
  int handle = OpenIssueFile(name);
  if (handle < 0) return std::nullopt;
  std::string bytes;
  std::uint8_t block[4096];
  for (std::int64_t count; (count = ReadIssueFile(handle, block, sizeof block)) != 0;) {
    if (count < 0) throw std::runtime_error("read error " + std::to_string(-count));
    bytes.append(reinterpret_cast<const char*>(block), static_cast<std::size_t>(count));
  }
  if (IssueFileSize(handle) != static_cast<std::int64_t>(bytes.size())) {
    throw std::runtime_error("the size is not the bytes read");
  }
  if (CloseIssueFile(handle) != 0) throw std::runtime_error("close failed");
  return bytes;
}
