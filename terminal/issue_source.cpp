/*
 * Tries the path as a folder first, by changing into it, and turns to the archive reader only when
 * chdir says that it is not a directory. Whichever way succeeds installs its own set of file
 * functions as the last step, so a refused issue never leaves one installed. The two Refuse
 * functions write one whole line, set the exit code and return false, so that a caller can return
 * their result as its own.
 */
#include "terminal/issue_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "dos/issue_files.h"
#include "terminal/exit_codes.h"
#include "terminal/issue/issue_archive.h"
#include "terminal/issue/issue_folder.h"
#include "terminal/quoted_name.h"

namespace {

// What each refusal of an archive says, after "zop: cannot read an issue in
// 'PATH': ".
struct ProblemText {
  ArchiveProblem Problem;
  const char* Text;
};
// The limits are written out in the words, so a changed limit needs its text changed here too. A
// problem without a row would print no reason.
constexpr ProblemText ProblemTexts[] = {
    {ArchiveProblem::NotAnArchive, "neither a folder nor an archive of a kind zop reads "
                                   "(ZIP, 7z, tar, tar.gz, tar.bz2, tar.xz)"},
    {ArchiveProblem::Damaged, "the archive is damaged or truncated"},
    {ArchiveProblem::EncryptedEntry, "the archive holds an encrypted entry"},
    {ArchiveProblem::UnsafeName, "the archive holds an absolute name or one with '..'"},
    {ArchiveProblem::NameTooLong, "the archive holds a name too long"},
    {ArchiveProblem::EntryTooLarge, "an entry unpacks to more than 256 MiB"},
    {ArchiveProblem::TooLargeInAll, "the archive's entries hold more than 1 GiB in all"},
    {ArchiveProblem::TooManyEntries,
     "the archive holds more than 10000 entries, or a 7z header of more than 1 MiB"},
    {ArchiveProblem::NotRead, "the archive is a ZIP64 archive or one in several parts, which zop does not read"},
    {ArchiveProblem::NoEditorial, "the archive holds no README.007"},
    {ArchiveProblem::SeveralEditorials,
     "README.007 is in more than one folder of the archive, and not at its top"},
    {ArchiveProblem::NoDecoder, "this libarchive needs an outside program for its formats"},
    {ArchiveProblem::NoLibrary, "libarchive cannot be loaded"},
};

// Leaves the line open: the caller adds the reason and the newline.
void StartReport(const char* path) {
  char shown[QuotedNameSize];
  std::fprintf(stderr, "zop: cannot read an issue in '%s': ", QuoteName(path, shown, sizeof shown));
}

// The error comes as a value because the printing in StartReport may change errno before strerror
// is reached. OpenArchive also reports a failed open through here, so an unreadable archive file
// ends with the folder's exit code.
bool RefuseFolder(const char* path, int error, int* exitCode) {
  StartReport(path);
  std::fprintf(stderr, "%s\n", std::strerror(error));
  *exitCode = BadDirectoryExitCode;
  return false;
}

// A name kept in part must still be longer than a message shows of it.
static_assert(sizeof ArchiveRefusal::Entry > QuotedNameSize && sizeof ArchiveRefusal::Detail > QuotedNameSize,
              "a refusal keeps more of a name than a message shows");

bool RefuseArchive(const char* path, const ArchiveRefusal& refusal, int* exitCode) {
  StartReport(path);
  for (const auto& problem : ProblemTexts) {
    if (problem.Problem == refusal.Problem) std::fputs(problem.Text, stderr);
  }
  // One buffer serves both names: the entry is printed before the detail overwrites it.
  char shown[QuotedNameSize];
  if (refusal.Entry[0] != '\0') {
    std::fprintf(stderr, " (entry '%s')", QuoteName(refusal.Entry, shown, sizeof shown));
  }
  if (refusal.Detail[0] != '\0') {
    std::fprintf(stderr, ": '%s'", QuoteName(refusal.Detail, shown, sizeof shown));
  }
  std::fputs("\n", stderr);
  *exitCode = BadArchiveExitCode;
  return false;
}

bool OpenArchive(const char* path, int* exitCode) {
  // Non-blocking, so that a FIFO named on the command line cannot hang. A
  // socket, which does not open, is no archive either.
  int descriptor = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  struct stat status;
  // ENXIO can also come from a device file with no device behind it, so stat must confirm the
  // socket.
  if (descriptor < 0 && errno == ENXIO && stat(path, &status) == 0 && S_ISSOCK(status.st_mode)) {
    ArchiveRefusal refusal;
    refusal.Problem = ArchiveProblem::NotAnArchive;
    return RefuseArchive(path, refusal, exitCode);
  }
  if (descriptor < 0) return RefuseFolder(path, errno, exitCode);
  ArchiveRefusal refusal;
  // The descriptor now belongs to OpenIssueArchive, even when it refuses, so closing it here would
  // close it twice.
  if (!OpenIssueArchive(descriptor, refusal)) return RefuseArchive(path, refusal, exitCode);
  InstallIssueFiles(IssueArchiveFiles);
  return true;
}

}  // namespace

bool OpenIssue(const char* path, int* exitCode) {
  *exitCode = 0;
  if (path != nullptr && chdir(path) != 0) {
    if (errno == ENOTDIR) return OpenArchive(path, exitCode);
    return RefuseFolder(path, errno, exitCode);
  }
  // After the chdir a relative path would be looked up inside the folder itself, so the folder is
  // opened as "." while the message still shows the path as given.
  if (!OpenIssueFolder(".")) return RefuseFolder(path != nullptr ? path : ".", errno, exitCode);
  InstallIssueFiles(IssueFolderFiles);
  return true;
}
