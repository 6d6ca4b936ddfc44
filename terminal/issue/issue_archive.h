// The issue's files in an archive (ZIP, 7z, tar, tar with gzip, bzip2 or xz),
// read through libarchive (archive_library.h): nothing is unpacked
// to disk. The files are the regular entries of the archive's top level when
// it holds README.007, or else of the one folder in it that does (the name in
// any case, by the rule of dos/name_case.h).
//
// The start reads every entry through once, counting the bytes it really
// unpacks, and keeps an index of the issue's ten files: where each one is
// among the entries, and its size. Opening a file then reads nothing; one
// reader, the only decoder held, is brought to the place a read asks for,
// going on from where it stands when that lies ahead, or else from the start.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dos/archive_rules.h"
#include "dos/issue_files.h"

// While an entry is read or passed over, the console is served (the break
// key, Ctrl+Z) after every this many bytes unpacked.
constexpr std::uint64_t ArchiveServiceBytes = 8 << 20;

enum class ArchiveProblem {
  None,
  NotAnArchive,       // no form of those read: no format recognised, an empty
                      // tar (a disc image), a ZIP inside a compression, an executable
  Damaged,            // a header or an entry does not read, or disagrees with another
  EncryptedEntry,
  UnsafeName,         // an absolute name, or one with a ".." part
  NameTooLong,
  EntryTooLarge,      // over ArchiveEntryLimit, declared or unpacked
  TooLargeInAll,      // over ArchiveTotalLimit, declared or unpacked
  TooManyEntries,     // over ArchiveEntryCountLimit, or a 7z header over its limit
  NotRead,            // ZIP64, or a ZIP in several parts
  NoEditorial,        // no README.007 in any folder
  SeveralEditorials,  // none at the top, and more than one folder with one
  NoDecoder,          // this libarchive would need an outside program
  NoLibrary,          // libarchive cannot be loaded
};

// The entry's name and libarchive's words are kept raw, their first bytes
// only: more of them than a message shows, so that one kept in part is
// still shown cut.
struct ArchiveRefusal {
  ArchiveProblem Problem = ArchiveProblem::None;
  char Entry[512] = {};   // the entry concerned, or empty
  char Detail[512] = {};  // libarchive's own words, or empty
};

// Reads the whole archive through once, before the run, so that a bad
// archive is refused before the terminal is touched, and makes the index.
// Takes over descriptor (open for reading). Returns false with the refusal
// filled in, the descriptor closed and nothing held.
bool OpenIssueArchive(int descriptor, ArchiveRefusal& refusal);
// Closes the archive and every file still open in it.
void CloseIssueArchive();

// Only the ten names of the issue open, as the program writes them. A read
// finds what the start did not (the archive changed since, its damage shows
// late) as EIO.
extern const IssueFiles IssueArchiveFiles;
