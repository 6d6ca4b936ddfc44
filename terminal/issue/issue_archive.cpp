#include "terminal/issue/issue_archive.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "dos/console.h"
#include "dos/name_case.h"
#include "terminal/issue/archive_library.h"
#include "terminal/issue/archive_records.h"

namespace {

// The archive file itself, read by offset, and how it stood at the start.
int ArchiveFile = -1;
std::int64_t ArchiveBytes = 0;
struct stat ArchiveAtStart;

// Where a reader is in the archive file, and the block it last read.
struct Source {
  std::int64_t Offset = 0;
  std::uint8_t Block[64 * 1024];
};

la_ssize_t ReadBlock(archive* reader, void* data, const void** block) {
  Source& source = *static_cast<Source*>(data);
  ssize_t count;
  do {
    count = pread(ArchiveFile, source.Block, sizeof source.Block, source.Offset);
  } while (count < 0 && errno == EINTR);
  if (count < 0) {
    Archive.SetError(reader, errno, "the archive cannot be read");
    return -1;
  }
  source.Offset += count;
  *block = source.Block;
  return count;
}

la_int64_t SeekBlock(archive*, void* data, la_int64_t offset, int whence) {
  Source& source = *static_cast<Source*>(data);
  la_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? source.Offset : ArchiveBytes;
  if (offset < -base || offset > ArchiveBytes - base) return ARCHIVE_FATAL;
  source.Offset = base + offset;
  return source.Offset;
}

la_int64_t SkipBlock(archive*, void* data, la_int64_t request) {
  Source& source = *static_cast<Source*>(data);
  la_int64_t skipped = request < ArchiveBytes - source.Offset ? request : ArchiveBytes - source.Offset;
  if (skipped < 0) skipped = 0;
  source.Offset += skipped;
  return skipped;
}

// The formats and filters read, each decoded by the library itself (a
// warning means it would start an outside program: not taken).
bool ReadsTheFormats(archive* reader) {
  return Archive.SupportZip(reader) == ARCHIVE_OK &&
         Archive.SupportSevenZip(reader) == ARCHIVE_OK &&
         Archive.SupportTar(reader) == ARCHIVE_OK &&
         Archive.SupportGzip(reader) == ARCHIVE_OK &&
         Archive.SupportBzip2(reader) == ARCHIVE_OK &&
         Archive.SupportXz(reader) == ARCHIVE_OK;
}

template <std::size_t Size>
void Copy(char (&to)[Size], const char* text) {
  std::snprintf(to, sizeof to, "%s", text != nullptr ? text : "");
}

ArchiveRefusal* Refusal = nullptr;  // where the start's checks report

bool Refuse(ArchiveProblem problem, const char* entry, archive* reader) {
  if (Refusal != nullptr) {
    Refusal->Problem = problem;
    Copy(Refusal->Entry, entry);
    Copy(Refusal->Detail, reader != nullptr ? Archive.ErrorString(reader) : nullptr);
  }
  return false;
}

bool Refuse(RecordsVerdict verdict) {
  switch (verdict) {
    case RecordsVerdict::Sound: return true;
    case RecordsVerdict::Damaged: return Refuse(ArchiveProblem::Damaged, nullptr, nullptr);
    case RecordsVerdict::TooManyEntries: return Refuse(ArchiveProblem::TooManyEntries, nullptr, nullptr);
    case RecordsVerdict::NotRead: return Refuse(ArchiveProblem::NotRead, nullptr, nullptr);
  }
  return false;
}

// A reader at the start of the archive, or null (with the refusal made).
archive* NewReader(Source& source) {
  archive* reader = Archive.ReadNew();
  if (reader == nullptr) {
    Refuse(ArchiveProblem::Damaged, nullptr, nullptr);
    return nullptr;
  }
  source.Offset = 0;
  bool opened = false;
  if (!ReadsTheFormats(reader)) {
    Refuse(ArchiveProblem::NoDecoder, nullptr, reader);
  } else if (Archive.SetCallbackData(reader, &source) != ARCHIVE_OK ||
             Archive.SetReadCallback(reader, ReadBlock) != ARCHIVE_OK ||
             Archive.SetSeekCallback(reader, SeekBlock) != ARCHIVE_OK ||
             Archive.SetSkipCallback(reader, SkipBlock) != ARCHIVE_OK ||
             Archive.Open(reader) != ARCHIVE_OK) {
    // A format that none recognises (libarchive's file-format error, EILSEQ
    // on Linux), or one that is recognised and broken.
    Refuse(Archive.ErrorNumber(reader) == EILSEQ ? ArchiveProblem::NotAnArchive
                                                 : ArchiveProblem::Damaged,
           nullptr, reader);
  } else {
    opened = true;
  }
  if (opened) return reader;
  Archive.ReadFree(reader);
  return nullptr;
}

// The next header. Only a header read whole counts: ARCHIVE_RETRY (a tar
// header whose checksum fails, which libarchive would pass over) is damage.
bool NextEntry(archive* reader, archive_entry*& entry, bool& ended) {
  int result = Archive.NextHeader(reader, &entry);
  ended = result == ARCHIVE_EOF;
  return result == ARCHIVE_OK || result == ARCHIVE_WARN;
}

enum class Through { Done, Damaged, OverLimit };

// Reads the entry's data on through a scratch block, to its end or for at
// most wanted bytes more, never past ArchiveEntryLimit in all; taken counts
// the entry's bytes read. The console is served as the bytes go, so that the
// break key and Ctrl+Z are acted on however long the entry.
Through ReadThrough(archive* reader, std::uint64_t& taken, std::uint64_t wanted) {
  static std::uint8_t scratch[64 * 1024];
  std::uint64_t unserved = 0;
  while (wanted > 0) {
    std::size_t ask = wanted < sizeof scratch ? static_cast<std::size_t>(wanted) : sizeof scratch;
    la_ssize_t count = Archive.ReadData(reader, scratch, ask);
    if (count < 0) return Through::Damaged;
    if (count == 0) return Through::Done;
    taken += static_cast<std::uint64_t>(count);
    wanted -= static_cast<std::uint64_t>(count);
    if (taken > ArchiveEntryLimit) return Through::OverLimit;
    if ((unserved += static_cast<std::uint64_t>(count)) >= ArchiveServiceBytes) {
      unserved = 0;
      ServiceSignals();
    }
  }
  return Through::Done;
}

const char* EntryName(archive_entry* entry) {
  const char* name = Archive.EntryPathname(entry);
  return name != nullptr ? name : Archive.EntryPathnameUtf8(entry);
}

// The name without its leading "./" parts.
const char* Unprefixed(const char* name) {
  while (name[0] == '.' && name[1] == '/') name += 2;
  return name;
}

// Folders, links (hard or symbolic), FIFOs and devices are no files: the
// name in another case is taken in their place (dos/name_case.h).
NameKind KindOf(archive_entry* entry) {
  return Archive.EntryFiletype(entry) == AE_IFREG && Archive.EntryHardlink(entry) == nullptr
             ? NameKind::RegularFile
             : NameKind::NoFile;
}

// The entry chosen for one of the issue's names in one folder.
struct Choice {
  bool Found = false;
  char Name[16] = {};       // as stored: as long as the issue's name
  std::int64_t Entry = 0;   // its place among the archive's entries
  std::uint64_t Size = 0;   // its bytes, as read through at the start
};

// The choices of the folders seen so far, each folder's name kept once. The
// folder of the issue is known only at the end; an archive whose issue-like
// files lie in more folders than these is read a second time for its own.
struct FolderChoices {
  const char* Folder;
  std::size_t Length;
  Choice Files[IssueFileCount];
};
constexpr int FolderSlots = 16;
FolderChoices Folders[FolderSlots];
int FoldersSeen = 0;
bool FoldersLeftOut = false;
char FolderNames[64 * 1024];
std::size_t FolderNamesUsed = 0;

// The index: the issue's ten files, by the order of IssueFileNames.
Choice Index[IssueFileCount];

FolderChoices* FolderSlot(const char* folder, std::size_t length) {
  for (int slot = 0; slot < FoldersSeen; ++slot) {
    FolderChoices& seen = Folders[slot];
    if (seen.Length == length && std::memcmp(seen.Folder, folder, length) == 0) return &seen;
  }
  if (FoldersSeen == FolderSlots || length > sizeof FolderNames - FolderNamesUsed) {
    FoldersLeftOut = true;
    return nullptr;
  }
  FolderChoices& slot = Folders[FoldersSeen++];
  std::memcpy(FolderNames + FolderNamesUsed, folder, length);
  slot = FolderChoices{FolderNames + FolderNamesUsed, length, {}};
  FolderNamesUsed += length;
  return &slot;
}

// What the start pass learns besides the choices.
struct PassFindings {
  bool AtTop = false;           // README.007 at the top level
  bool SeveralFolders = false;  // in more than one folder besides
  char Folder[4096] = {};       // the first folder with README.007, with its "/"
};
PassFindings Findings;

// Takes a regular entry of the archive into the choices of its folder, when
// its name is one of the issue's (only is the one folder looked at, or null).
void Consider(const char* name, std::int64_t entry, std::uint64_t size, const char* only) {
  name = Unprefixed(name);
  const char* slash = std::strrchr(name, '/');
  const char* base = slash != nullptr ? slash + 1 : name;
  std::size_t folder = static_cast<std::size_t>(base - name);
  int which = 0;
  while (which < IssueFileCount && !SameNameIgnoringCase(IssueFileNames[which], base)) ++which;
  if (which == IssueFileCount) return;
  if (which == 0 && folder == 0) Findings.AtTop = true;
  if (which == 0 && folder > 0) {
    if (Findings.Folder[0] == '\0') {
      std::memcpy(Findings.Folder, name, folder);
    } else if (std::strlen(Findings.Folder) != folder || std::strncmp(Findings.Folder, name, folder) != 0) {
      Findings.SeveralFolders = true;
    }
  }
  if (only != nullptr && (std::strlen(only) != folder || std::strncmp(only, name, folder) != 0)) return;
  FolderChoices* slot = FolderSlot(name, folder);
  if (slot == nullptr) return;
  Choice& choice = slot->Files[which];
  if (!BetterNameFor(IssueFileNames[which], base, NameKind::RegularFile,
                     choice.Found ? choice.Name : nullptr)) {
    return;
  }
  choice.Found = true;
  std::memcpy(choice.Name, base, std::strlen(base) + 1);  // as long as the issue's name
  choice.Entry = entry;
  choice.Size = size;
}

// The form of the archive, once its first header is read: no ZIP inside a
// compression (a ZIP read as a stream, its directory never seen), and a ZIP
// whose end record agrees with its directory.
bool CheckForm(archive* reader) {
  int format = Archive.Format(reader) & ARCHIVE_FORMAT_BASE_MASK;
  bool compressed = Archive.FilterCode(reader, 0) != ARCHIVE_FILTER_NONE;
  if ((format == ARCHIVE_FORMAT_ZIP || format == ARCHIVE_FORMAT_7ZIP) && compressed) {
    return Refuse(ArchiveProblem::NotAnArchive, nullptr, nullptr);
  }
  return format != ARCHIVE_FORMAT_ZIP || Refuse(CheckZipDirectory(ArchiveFile, ArchiveBytes));
}

// The limits over the whole archive, as its entries are read.
struct Tally {
  std::uint64_t Entries = 0;
  std::uint64_t Declared = 0;
  std::uint64_t Unpacked = 0;
};

// One entry: its header's checks, then its data read through and counted.
bool TakeEntry(archive* reader, archive_entry* entry, std::int64_t index, Tally& tally,
               const char* only) {
  const char* name = EntryName(entry);
  const char* link = Archive.EntryHardlink(entry);
  bool declared = Archive.EntrySizeIsSet(entry);
  std::int64_t size = declared ? Archive.EntrySize(entry) : 0;
  if (++tally.Entries > ArchiveEntryCountLimit) {
    return Refuse(ArchiveProblem::TooManyEntries, nullptr, nullptr);
  }
  if (Archive.EntryIsEncrypted(entry)) return Refuse(ArchiveProblem::EncryptedEntry, name, reader);
  if (size < 0 || static_cast<std::uint64_t>(size) > ArchiveEntryLimit) {
    return Refuse(ArchiveProblem::EntryTooLarge, name, nullptr);
  }
  if ((tally.Declared += static_cast<std::uint64_t>(size)) > ArchiveTotalLimit) {
    return Refuse(ArchiveProblem::TooLargeInAll, nullptr, nullptr);
  }
  // A name this library cannot give matches nothing, yet its bytes count.
  if (name != nullptr && (LeadsOutsideArchive(name) || (link != nullptr && LeadsOutsideArchive(link)))) {
    return Refuse(ArchiveProblem::UnsafeName, link != nullptr && !LeadsOutsideArchive(name) ? link : name,
                  nullptr);
  }
  if (name != nullptr && std::strlen(name) >= sizeof Findings.Folder) {
    return Refuse(ArchiveProblem::NameTooLong, name, nullptr);
  }
  std::uint64_t taken = 0;
  Through through = ReadThrough(reader, taken, ArchiveTotalLimit - tally.Unpacked + 1);
  if (through == Through::Damaged) return Refuse(ArchiveProblem::Damaged, name, reader);
  if (through == Through::OverLimit) return Refuse(ArchiveProblem::EntryTooLarge, name, nullptr);
  if ((tally.Unpacked += taken) > ArchiveTotalLimit) {
    return Refuse(ArchiveProblem::TooLargeInAll, nullptr, nullptr);
  }
  // The size its header states is the size a whole-file print keeps to.
  if (declared && taken != static_cast<std::uint64_t>(size)) {
    return Refuse(ArchiveProblem::Damaged, name, nullptr);
  }
  if (name != nullptr && KindOf(entry) == NameKind::RegularFile) Consider(name, index, taken, only);
  return true;
}

// Every entry, headers and data, through once (only: see Consider).
bool ReadEveryEntry(Source& source, const char* only) {
  archive* reader = NewReader(source);
  if (reader == nullptr) return false;
  Findings = PassFindings{};
  FoldersSeen = 0;
  FolderNamesUsed = 0;
  FoldersLeftOut = false;
  Tally tally;
  archive_entry* entry;
  bool ended = false, ok = true;
  for (std::int64_t index = 0; ok && NextEntry(reader, entry, ended); ++index) {
    ok = (index > 0 || CheckForm(reader)) && TakeEntry(reader, entry, index, tally, only);
  }
  if (ok && !ended) ok = Refuse(ArchiveProblem::Damaged, nullptr, reader);
  // A tar of no entry is a run of zero blocks, as a disc image starts.
  if (ok && tally.Entries == 0 && (Archive.Format(reader) & ARCHIVE_FORMAT_BASE_MASK) != ARCHIVE_FORMAT_ZIP &&
      (Archive.Format(reader) & ARCHIVE_FORMAT_BASE_MASK) != ARCHIVE_FORMAT_7ZIP) {
    ok = Refuse(ArchiveProblem::NotAnArchive, nullptr, nullptr);
  }
  Archive.ReadFree(reader);
  return ok;
}

// The choices of the folder named, if they were kept.
const FolderChoices* ChoicesOf(const char* folder) {
  for (int slot = 0; slot < FoldersSeen; ++slot) {
    const FolderChoices& seen = Folders[slot];
    if (seen.Length == std::strlen(folder) && std::memcmp(seen.Folder, folder, seen.Length) == 0) {
      return &seen;
    }
  }
  return nullptr;
}

// The start: every entry read through, the issue's folder found, the index
// made of its choices.
bool MakeIndex(Source& source) {
  if (!ReadEveryEntry(source, nullptr)) return false;
  const char* folder = Findings.AtTop ? "" : Findings.Folder;
  if (!Findings.AtTop && Findings.Folder[0] == '\0') {
    return Refuse(ArchiveProblem::NoEditorial, nullptr, nullptr);
  }
  if (!Findings.AtTop && Findings.SeveralFolders) {
    return Refuse(ArchiveProblem::SeveralEditorials, nullptr, nullptr);
  }
  const FolderChoices* choices = ChoicesOf(folder);
  if (choices == nullptr && FoldersLeftOut) {
    static char issueFolder[sizeof Findings.Folder];
    std::memcpy(issueFolder, folder, std::strlen(folder) + 1);
    if (!ReadEveryEntry(source, issueFolder)) return false;
    choices = ChoicesOf(issueFolder);
  }
  if (choices == nullptr) return Refuse(ArchiveProblem::Damaged, nullptr, nullptr);
  for (int which = 0; which < IssueFileCount; ++which) Index[which] = choices->Files[which];
  return true;
}

// The one reader the run reads with, and where it stands.
struct Cursor {
  archive* Reader = nullptr;
  std::int64_t Entry = -1;  // the entry whose data it reads; -1 before the first
  std::uint64_t Taken = 0;  // bytes of that entry read
  Source From;
};
Cursor Active;

void DropCursor() {
  if (Active.Reader != nullptr) Archive.ReadFree(Active.Reader);
  Active.Reader = nullptr;
}

bool Fail() {
  DropCursor();
  return false;
}

// The archive file is not as it was at the start: the index no longer holds.
bool ArchiveChanged() {
  struct stat now;
  return fstat(ArchiveFile, &now) != 0 || now.st_size != ArchiveAtStart.st_size ||
         now.st_ino != ArchiveAtStart.st_ino || now.st_dev != ArchiveAtStart.st_dev ||
         now.st_mtim.tv_sec != ArchiveAtStart.st_mtim.tv_sec ||
         now.st_mtim.tv_nsec != ArchiveAtStart.st_mtim.tv_nsec ||
         now.st_ctim.tv_sec != ArchiveAtStart.st_ctim.tv_sec ||
         now.st_ctim.tv_nsec != ArchiveAtStart.st_ctim.tv_nsec;
}

// Brings the reader to byte offset of the chosen entry, going on from where
// it stands when that lies ahead; false when the archive no longer reads as
// it did at the start.
bool PlaceCursor(const Choice& choice, std::uint64_t offset) {
  bool ahead = Active.Reader != nullptr &&
               (Active.Entry < choice.Entry || (Active.Entry == choice.Entry && Active.Taken <= offset));
  if (!ahead) {
    DropCursor();
    Active.Reader = NewReader(Active.From);
    if (Active.Reader == nullptr) return false;
    Active.Entry = -1;
    Active.Taken = 0;
  }
  while (Active.Entry < choice.Entry) {
    if (Active.Entry >= 0 && ReadThrough(Active.Reader, Active.Taken, UINT64_MAX) != Through::Done) {
      return Fail();
    }
    archive_entry* entry;
    bool ended;
    if (!NextEntry(Active.Reader, entry, ended)) return Fail();
    ++Active.Entry;
    Active.Taken = 0;
    if (Active.Entry == choice.Entry) {
      const char* name = EntryName(entry);
      const char* slash = name != nullptr ? std::strrchr(name, '/') : nullptr;
      if (name == nullptr || std::strcmp(slash != nullptr ? slash + 1 : name, choice.Name) != 0 ||
          (Archive.EntrySizeIsSet(entry) &&
           Archive.EntrySize(entry) != static_cast<std::int64_t>(choice.Size))) {
        return Fail();
      }
    }
  }
  if (Active.Taken < offset &&
      ReadThrough(Active.Reader, Active.Taken, offset - Active.Taken) != Through::Done) {
    return Fail();
  }
  return Active.Taken == offset || Fail();
}

// The files open at once: the pager's and a whole-file print's, and one to
// spare. Each is one of the issue's names and the bytes given of it.
constexpr int OpenFileLimit = 3;
struct OpenFile {
  bool Open = false;
  int Which = 0;
  std::uint64_t Given = 0;
};
OpenFile Files[OpenFileLimit];

int Open(const char* name) {
  int which = 0;
  while (which < IssueFileCount && std::strcmp(name, IssueFileNames[which]) != 0) ++which;
  if (which == IssueFileCount || !Index[which].Found) return -1;
  for (int handle = 0; handle < OpenFileLimit; ++handle) {
    if (!Files[handle].Open) {
      Files[handle] = OpenFile{true, which, 0};
      return handle;
    }
  }
  return -1;
}

std::int64_t Read(int handle, std::uint8_t* bytes, std::size_t count) {
  OpenFile& file = Files[handle];
  const Choice& choice = Index[file.Which];
  if (ArchiveChanged() || !PlaceCursor(choice, file.Given)) return -EIO;
  std::uint64_t left = choice.Size - file.Given;
  la_ssize_t done = Archive.ReadData(Active.Reader, bytes, count);
  if (done < 0 || (done == 0 && left > 0) || static_cast<std::uint64_t>(done) > left) {
    DropCursor();
    return -EIO;
  }
  Active.Taken += static_cast<std::uint64_t>(done);
  file.Given += static_cast<std::uint64_t>(done);
  return done;
}

std::int64_t Size(int handle) { return static_cast<std::int64_t>(Index[Files[handle].Which].Size); }

int Close(int handle) {
  Files[handle].Open = false;
  return 0;
}

// An executable is no archive zop reads: libarchive would look for a 7z
// inside it, and take its whole header before any check.
bool IsExecutable() {
  std::uint8_t start[4] = {};
  if (pread(ArchiveFile, start, sizeof start, 0) < 2) return false;
  return (start[0] == 'M' && start[1] == 'Z') || std::memcmp(start, "\x7F" "ELF", 4) == 0;
}

}  // namespace

const IssueFiles IssueArchiveFiles = {Open, Read, Size, Close};

bool OpenIssueArchive(int descriptor, ArchiveRefusal& refusal) {
  CloseIssueArchive();
  refusal = ArchiveRefusal{};
  Refusal = &refusal;
  bool regular = fstat(descriptor, &ArchiveAtStart) == 0 && S_ISREG(ArchiveAtStart.st_mode);
  ArchiveFile = descriptor;
  ArchiveBytes = regular ? ArchiveAtStart.st_size : 0;
  bool ok = regular && !IsExecutable() ? true : Refuse(ArchiveProblem::NotAnArchive, nullptr, nullptr);
  if (ok && !LoadArchiveLibrary(refusal.Detail, sizeof refusal.Detail)) {
    refusal.Problem = ArchiveProblem::NoLibrary;
    ok = false;
  }
  // A 7z header is measured before libarchive takes it whole.
  if (ok && StartsAsSevenZip(ArchiveFile)) ok = Refuse(CheckSevenZipHeader(ArchiveFile, ArchiveBytes));
  ok = ok && MakeIndex(Active.From);
  Refusal = nullptr;
  if (!ok) CloseIssueArchive();
  return ok;
}

void CloseIssueArchive() {
  for (OpenFile& file : Files) file.Open = false;
  DropCursor();
  for (Choice& choice : Index) choice = Choice{};
  if (ArchiveFile >= 0) close(ArchiveFile);
  ArchiveFile = -1;
}
