// An archive's own records, read straight from the file before libarchive is
// trusted with them: libarchive takes a 7z header and a ZIP directory whole
// into memory, and reads a ZIP's directory however its end record counts it.
#pragma once

#include <cstdint>

#include "dos/archive_rules.h"

// The most bytes a 7z header may unpack to, beside the most entries an
// archive may hold, in any form (ArchiveEntryCountLimit): libarchive keeps
// about 130 bytes for each entry, and a 7z entry takes at least 4 bytes of
// header: some 35 MB at worst.
constexpr std::uint64_t SevenZipHeaderLimit = std::uint64_t{1} << 20;

enum class RecordsVerdict {
  Sound,
  Damaged,        // a record that does not read, or disagrees with another
  TooManyEntries, // over ArchiveEntryCountLimit, or a 7z header over its limit
  NotRead,        // a form zop does not read: ZIP64, or a ZIP in several parts
};

// A 7z archive's start header and the header it points to: how many bytes
// that header unpacks to, from its own records. file is read by offset.
RecordsVerdict CheckSevenZipHeader(int file, std::int64_t fileBytes);

// A ZIP archive's end record: there is one, of one part, not ZIP64, and a
// directory that holds as many entries as the record counts, within the
// limit. A ZIP without an end record (cut short, or the record spoilt) is
// damaged: it is never read as a stream.
RecordsVerdict CheckZipDirectory(int file, std::int64_t fileBytes);

// True when the file starts as a 7z archive does.
bool StartsAsSevenZip(int file);
