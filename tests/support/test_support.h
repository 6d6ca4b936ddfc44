// Helpers shared by the tests: a temporary issue directory that becomes the
// current directory, and whole runs of the reader through the test console.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dos/printer_port.h"
#include "support/test_console.h"
#include "support/test_printer.h"

// A fresh directory in the build folder's scratch space, made the current
// directory and the folder the issue's files are read from while it lives.
class IssueDirectory {
 public:
  IssueDirectory();
  ~IssueDirectory();
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Path(const std::string& name) const;
  const std::string& Root() const { return root_; }

 private:
  std::string root_;
  std::string previous_;
};

// While it lives, the calling thread meets file permissions as any user
// does, root included: the capabilities that override them (reading or
// writing any file, entering any directory) leave its effective set, kept in
// its permitted set to come back at the end. Unlike a change of user, the
// build folder stays reachable however private the folder it lies in.
class FilePermissionsApply {
 public:
  FilePermissionsApply();
  ~FilePermissionsApply();
  FilePermissionsApply(const FilePermissionsApply&) = delete;
  FilePermissionsApply& operator=(const FilePermissionsApply&) = delete;

 private:
  std::uint32_t effective_[2];  // the effective set before, in capget's two words
};

// Runs the whole program on the test console with this script of keys, and
// the printer port given; returns the exit code.
int RunWithKeys(std::vector<ScriptedKey> keys, const PrinterPort& printer = TestPrinterPort);

// n lines "Line 1" ... "Line n", each ended by CR LF.
std::string NumberedLines(int count);

std::string ReadWholeFile(const std::string& path);

// The whole file of the issue by this DOS name, read through the issue's
// files that are installed; none when it does not open.
std::optional<std::string> ReadIssueFileThrough(const char* name);
