#include "terminal/issue_archive.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "terminal/archive_library.h"
#include "dos/name_case.h"

namespace {

// The archive file itself, read by offset, so that every reader keeps a
// place of its own in it.
int ArchiveFile = -1;
std::int64_t ArchiveBytes = 0;

// "" for the top level, or the issue's folder with its closing "/".
char IssueFolder[4096];

// Where one reader is in the archive file, and the block it last read.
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

void Copy(char (&to)[256], const char* text) {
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

// The next entry; false at the end or on damage (then with the refusal).
bool NextEntry(archive* reader, archive_entry*& entry, bool& ended) {
  int result = Archive.NextHeader(reader, &entry);
  ended = result == ARCHIVE_EOF;
  if (ended) return false;
  if (result < ARCHIVE_WARN) return Refuse(ArchiveProblem::Damaged, nullptr, reader);
  return true;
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

bool IsRegularFile(archive_entry* entry) {
  return Archive.EntryFiletype(entry) == AE_IFREG && Archive.EntryHardlink(entry) == nullptr;
}

// The entry's name within the issue's folder, or null when it is not a
// regular file directly in it.
const char* NameInIssueFolder(archive_entry* entry) {
  const char* name = EntryName(entry);
  if (name == nullptr || !IsRegularFile(entry)) return nullptr;
  name = Unprefixed(name);
  std::size_t folder = std::strlen(IssueFolder);
  if (std::strncmp(name, IssueFolder, folder) != 0 || std::strchr(name + folder, '/') != nullptr) {
    return nullptr;
  }
  return name + folder;
}

// Every header: no encrypted entry, no unsafe or overlong name, sizes within
// the limits; and the folder that holds README.007.
bool CheckHeaders(Source& source) {
  archive* reader = NewReader(source);
  if (reader == nullptr) return false;
  archive_entry* entry;
  bool ended = false, atTop = false, severalFolders = false;
  std::uint64_t declared = 0;
  IssueFolder[0] = '\0';
  bool ok = true;
  while (ok && NextEntry(reader, entry, ended)) {
    const char* name = EntryName(entry);
    const char* link = Archive.EntryHardlink(entry);
    std::int64_t size = Archive.EntrySizeIsSet(entry) ? Archive.EntrySize(entry) : 0;
    if (Archive.EntryIsEncrypted(entry)) {
      ok = Refuse(ArchiveProblem::EncryptedEntry, name, reader);
    } else if (size < 0 || static_cast<std::uint64_t>(size) > ArchiveEntryLimit) {
      ok = Refuse(ArchiveProblem::EntryTooLarge, name, nullptr);
    } else if ((declared += static_cast<std::uint64_t>(size)) > ArchiveTotalLimit) {
      ok = Refuse(ArchiveProblem::TooLargeInAll, nullptr, nullptr);
    } else if (name == nullptr) {
      continue;  // a name this library cannot give matches nothing
    } else if (LeadsOutsideArchive(name) || (link != nullptr && LeadsOutsideArchive(link))) {
      ok = Refuse(ArchiveProblem::UnsafeName, link != nullptr && !LeadsOutsideArchive(name) ? link : name,
                  nullptr);
    } else if (std::strlen(name) >= sizeof IssueFolder) {
      ok = Refuse(ArchiveProblem::NameTooLong, name, nullptr);
    } else if (IsRegularFile(entry)) {
      name = Unprefixed(name);
      const char* slash = std::strrchr(name, '/');
      const char* base = slash != nullptr ? slash + 1 : name;
      if (!SameNameIgnoringCase("README.007", base)) continue;
      std::size_t folder = static_cast<std::size_t>(base - name);
      if (folder == 0) {
        atTop = true;
      } else if (IssueFolder[0] == '\0') {
        std::memcpy(IssueFolder, name, folder);
        IssueFolder[folder] = '\0';
      } else if (std::strlen(IssueFolder) != folder || std::strncmp(IssueFolder, name, folder) != 0) {
        severalFolders = true;
      }
    }
  }
  if (ok && !ended) ok = false;  // damage, refused by NextEntry
  Archive.ReadFree(reader);
  if (!ok) return false;
  if (atTop) {
    IssueFolder[0] = '\0';
    return true;
  }
  if (IssueFolder[0] == '\0') return Refuse(ArchiveProblem::NoEditorial, nullptr, nullptr);
  if (severalFolders) return Refuse(ArchiveProblem::SeveralEditorials, nullptr, nullptr);
  return true;
}

// Reads the entry's data through, up to one byte over the limit. Returns
// the bytes it holds, or -1 on damage and -2 over the limit.
std::int64_t CountEntryBytes(archive* reader) {
  static std::uint8_t scratch[64 * 1024];
  std::uint64_t total = 0;
  for (;;) {
    la_ssize_t count = Archive.ReadData(reader, scratch, sizeof scratch);
    if (count < 0) return -1;
    if (count == 0) return static_cast<std::int64_t>(total);
    total += static_cast<std::uint64_t>(count);
    if (total > ArchiveEntryLimit) return -2;
  }
}

// Every regular entry of the issue's folder reads to its end within the
// limit, and holds as many bytes as its header states: damage in the issue's
// files shows now, not in the middle of a page.
bool CheckIssueEntries(Source& source) {
  archive* reader = NewReader(source);
  if (reader == nullptr) return false;
  archive_entry* entry;
  bool ended = false, ok = true;
  while (ok && NextEntry(reader, entry, ended)) {
    if (NameInIssueFolder(entry) == nullptr) continue;
    bool declared = Archive.EntrySizeIsSet(entry);
    std::int64_t size = Archive.EntrySize(entry);
    std::int64_t bytes = CountEntryBytes(reader);
    if (bytes == -1) ok = Refuse(ArchiveProblem::Damaged, EntryName(entry), reader);
    if (bytes == -2) ok = Refuse(ArchiveProblem::EntryTooLarge, EntryName(entry), nullptr);
    // The size its header states is the size a whole-file print keeps to.
    if (bytes >= 0 && declared && bytes != size) {
      ok = Refuse(ArchiveProblem::Damaged, EntryName(entry), nullptr);
    }
  }
  Archive.ReadFree(reader);
  return ok && ended;
}

// The files open at once: the pager's and a whole-file print's, and one to
// spare; the last source is for finding an entry.
constexpr int OpenFileLimit = 3;
struct OpenEntry {
  archive* Reader = nullptr;
  std::int64_t Size = 0;
  std::uint64_t Given = 0;
  Source From;
};
OpenEntry Entries[OpenFileLimit];
Source FindingSource;

// The index in the archive of the entry that stands for name, by the case
// rule, and its size; -1 when there is none.
std::int64_t FindEntry(const char* name, std::int64_t& size) {
  archive* reader = NewReader(FindingSource);
  if (reader == nullptr) return -1;
  archive_entry* entry;
  bool ended = false;
  char chosen[16] = {};
  std::int64_t found = -1, sizeIfSet = -1;
  for (std::int64_t index = 0; NextEntry(reader, entry, ended); ++index) {
    const char* inFolder = NameInIssueFolder(entry);
    if (inFolder == nullptr || std::strlen(inFolder) >= sizeof chosen ||
        !BetterNameFor(name, inFolder, found >= 0 ? chosen : nullptr)) {
      continue;
    }
    std::strcpy(chosen, inFolder);
    found = index;
    sizeIfSet = Archive.EntrySizeIsSet(entry) ? Archive.EntrySize(entry) : -1;
  }
  Archive.ReadFree(reader);
  size = sizeIfSet;
  return ended ? found : -1;
}

// A reader of its own, at the data of the entry with this index.
archive* ReaderAtEntry(Source& source, std::int64_t index) {
  archive* reader = NewReader(source);
  if (reader == nullptr) return nullptr;
  archive_entry* entry;
  bool ended = false;
  for (std::int64_t at = 0; NextEntry(reader, entry, ended); ++at) {
    if (at == index) return reader;
  }
  Archive.ReadFree(reader);
  return nullptr;
}

int Open(const char* name) {
  int handle = 0;
  while (handle < OpenFileLimit && Entries[handle].Reader != nullptr) ++handle;
  if (handle == OpenFileLimit) return -1;
  OpenEntry& file = Entries[handle];
  std::int64_t size;
  std::int64_t index = FindEntry(name, size);
  if (index < 0) return -1;
  if (size < 0) {  // not in the header: counted
    archive* counting = ReaderAtEntry(file.From, index);
    size = counting != nullptr ? CountEntryBytes(counting) : -1;
    if (counting != nullptr) Archive.ReadFree(counting);
    if (size < 0) return -1;
  }
  file.Reader = ReaderAtEntry(file.From, index);
  if (file.Reader == nullptr) return -1;
  file.Size = size;
  file.Given = 0;
  return handle;
}

std::int64_t Read(int handle, std::uint8_t* bytes, std::size_t count) {
  OpenEntry& file = Entries[handle];
  la_ssize_t done = Archive.ReadData(file.Reader, bytes, count);
  if (done < 0) return -EIO;
  file.Given += static_cast<std::uint64_t>(done);
  if (file.Given > ArchiveEntryLimit) return -EFBIG;
  return done;
}

std::int64_t Size(int handle) { return Entries[handle].Size; }

int Close(int handle) {
  OpenEntry& file = Entries[handle];
  int result = Archive.ReadFree(file.Reader) == ARCHIVE_OK ? 0 : EIO;
  file.Reader = nullptr;
  return result;
}

}  // namespace

const IssueFiles IssueArchiveFiles = {Open, Read, Size, Close};

bool OpenIssueArchive(int descriptor, ArchiveRefusal& refusal) {
  CloseIssueArchive();
  refusal = ArchiveRefusal{};
  Refusal = &refusal;
  struct stat status;
  bool regular = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
  ArchiveFile = descriptor;
  ArchiveBytes = regular ? status.st_size : 0;
  bool ok = regular ? true : Refuse(ArchiveProblem::NotAnArchive, nullptr, nullptr);
  if (ok && !LoadArchiveLibrary(refusal.Detail, sizeof refusal.Detail)) {
    refusal.Problem = ArchiveProblem::NoLibrary;
    ok = false;
  }
  ok = ok && CheckHeaders(FindingSource) && CheckIssueEntries(FindingSource);
  Refusal = nullptr;
  if (!ok) CloseIssueArchive();
  return ok;
}

void CloseIssueArchive() {
  for (int handle = 0; handle < OpenFileLimit; ++handle) {
    if (Entries[handle].Reader != nullptr) Close(handle);
  }
  if (ArchiveFile >= 0) close(ArchiveFile);
  ArchiveFile = -1;
}
