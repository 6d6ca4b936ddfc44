// The issue's text files as the program sees them: opened by their DOS names,
// read, sized and closed. Where the bytes come from is the realisation's (a
// folder of the host, an archive, the web page's files); it installs its
// routines before the run starts.
#pragma once

#include <cstddef>
#include <cstdint>

// The issue's files by their DOS names, the editorial first.
constexpr int IssueFileCount = 10;
constexpr const char* IssueFileNames[IssueFileCount] = {
    "README.007", "FILE1.007",   "FILE2.007",   "FILE3.007", "FILE4.007",
    "FILE5.007",  "FILE6.007",   "CONTACT.007", "DISTRIB.007", "BBSLIST.FRM"};

struct IssueFiles {
  // Opens the file of the issue with this DOS name (no folder part) for
  // reading. Returns its handle, 0 or more, or -1 when there is no such file
  // or it is not a regular file that can be read.
  int (*Open)(const char* name);
  // Reads at most count bytes from the handle's position. Returns how many
  // (0 at the end) or minus an error number.
  std::int64_t (*Read)(int handle, std::uint8_t* bytes, std::size_t count);
  // The file's size now, in bytes, or minus an error number.
  std::int64_t (*Size)(int handle);
  // Closes the handle. Returns 0 or an error number.
  int (*Close)(int handle);
};

// The files the run reads, until others are installed. Before any is, no
// file opens.
void InstallIssueFiles(const IssueFiles& files);

int OpenIssueFile(const char* name);
std::int64_t ReadIssueFile(int handle, std::uint8_t* bytes, std::size_t count);
std::int64_t IssueFileSize(int handle);
int CloseIssueFile(int handle);
