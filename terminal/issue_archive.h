// The issue's files in an archive (ZIP, 7z, tar, tar with gzip, bzip2 or xz),
// read through libarchive (terminal/archive_library.h): nothing is unpacked
// to disk. The files are the
// regular entries of the archive's top level when it holds README.007, or
// else of the one folder in it that does (the name in any case, by the rule
// of dos/name_case.h). Each open file is a reader of its own, streaming
// its entry, so that the pager and a whole-file print read one entry at once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dos/archive_rules.h"
#include "dos/issue_files.h"

enum class ArchiveProblem {
  None,
  NotAnArchive,       // no format of those read recognises it
  Damaged,            // a header or an entry of the issue's folder does not read
  EncryptedEntry,
  UnsafeName,         // an absolute name, or one with a ".." part
  NameTooLong,
  EntryTooLarge,      // over ArchiveEntryLimit, declared or unpacked
  TooLargeInAll,      // over ArchiveTotalLimit declared
  NoEditorial,        // no README.007 in any folder
  SeveralEditorials,  // none at the top, and more than one folder with one
  NoDecoder,          // this libarchive would need an outside program
  NoLibrary,          // libarchive cannot be loaded
};

struct ArchiveRefusal {
  ArchiveProblem Problem = ArchiveProblem::None;
  char Entry[256] = {};   // the entry concerned, cut short, or empty
  char Detail[256] = {};  // libarchive's own words, or empty
};

// Reads the whole archive's headers and every entry of the issue's folder
// through once, before the run, so that a bad archive is refused before the
// terminal is touched. Takes over descriptor (open for reading). Returns
// false with the refusal filled in, the descriptor closed and nothing held.
bool OpenIssueArchive(int descriptor, ArchiveRefusal& refusal);
// Closes the archive and every file still open in it.
void CloseIssueArchive();

// Errors found only while an entry is read (the archive changed after the
// start, or its damage shows late) are EIO; an entry that unpacks to more
// than the limit by then is EFBIG.
extern const IssueFiles IssueArchiveFiles;
