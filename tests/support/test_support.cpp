/*
 * Sets up and takes down what a test needs around a reader run: a scratch folder for the issue's
 * files, permission checks that bind root too, and scripted keys. IssueDirectory and
 * FilePermissionsApply change process or thread state in their constructors and restore it in
 * their destructors, so their scope sets how long the change lasts. A constructor that fails
 * throws; a destructor that cannot restore the state aborts.
 */
#include "support/test_support.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "dos/issue_files.h"
#include "reader/reader_run.h"
#include "terminal/issue/issue_folder.h"

IssueDirectory::IssueDirectory() {
  std::string pattern = ZOP_TEST_SCRATCH_DIR "/issue-XXXXXX";
  // mkdtemp replaces the six X's in place, so pattern holds the real folder name afterwards.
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
  // The process leaves the folder before rm deletes it, so the shell that system starts has a
  // working directory that exists.
  if (chdir(previous_.c_str()) != 0) std::abort();
  std::string command = "rm -rf '" + root_ + "'";
  if (std::system(command.c_str()) != 0) std::abort();
}

void IssueDirectory::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(Path(name), std::ios::binary);
  out << bytes;
}

std::string IssueDirectory::Path(const std::string& name) const { return root_ + "/" + name; }

namespace {

// The calling thread's capability sets, and setting them, in the kernel's
// three-set, two-word form (no libcap: the system calls themselves).
struct Capabilities {
  // The 0 is the pid field and stands for the calling thread.
  __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2] = {};
};

Capabilities CurrentCapabilities() {
  Capabilities sets;
  if (syscall(SYS_capget, &sets.header, sets.data) != 0) throw std::runtime_error("capget failed");
  return sets;
}

void SetCapabilities(Capabilities& sets) {
  if (syscall(SYS_capset, &sets.header, sets.data) != 0) throw std::runtime_error("capset failed");
}

}  // namespace

FilePermissionsApply::FilePermissionsApply() {
  Capabilities sets = CurrentCapabilities();
  for (int word = 0; word < 2; ++word) effective_[word] = sets.data[word].effective;
  for (int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
    // Each word holds 32 capabilities: these two, numbers 1 and 2, both fall in word 0, where bits
    // 0x2 and 0x4 are cleared.
    sets.data[CAP_TO_INDEX(capability)].effective &= ~CAP_TO_MASK(capability);
  }
  SetCapabilities(sets);
}

FilePermissionsApply::~FilePermissionsApply() {
  // Read afresh so that only the effective words are replaced and the other two sets keep their
  // current values.
  Capabilities sets = CurrentCapabilities();
  for (int word = 0; word < 2; ++word) sets.data[word].effective = effective_[word];
  // Taking back what the permitted set still holds cannot fail.
  if (syscall(SYS_capset, &sets.header, sets.data) != 0) std::abort();
}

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
  // Zero ends the file; a negative count is a negated error number, so -5 throws "read error 5".
  for (std::int64_t count; (count = ReadIssueFile(handle, block, sizeof block)) != 0;) {
    if (count < 0) throw std::runtime_error("read error " + std::to_string(-count));
    bytes.append(reinterpret_cast<const char*>(block), static_cast<std::size_t>(count));
  }
  // The size has to be asked for while the handle is still open.
  if (IssueFileSize(handle) != static_cast<std::int64_t>(bytes.size())) {
    throw std::runtime_error("the size is not the bytes read");
  }
  if (CloseIssueFile(handle) != 0) throw std::runtime_error("close failed");
  return bytes;
}
