// The rules every realisation holds an archive of the issue to: how much it
// may unpack, and which entry names are never followed. The browser's ZIP
// reader takes the limits from this header when the page is built.
#pragma once

#include <cstdint>

// No entry unpacks to more than this; all of them together, declared or
// really unpacked, to at most ArchiveTotalLimit; an archive holds at most
// ArchiveEntryCountLimit entries, counted in its directory where it has one,
// before any is read.
constexpr std::uint64_t ArchiveEntryLimit = std::uint64_t{256} << 20;
constexpr std::uint64_t ArchiveTotalLimit = std::uint64_t{1} << 30;
constexpr std::uint64_t ArchiveEntryCountLimit = 10000;

// True for a name that would lead outside the archive: absolute (on a POSIX
// or a DOS system: "/", "\" or a drive "X:" first) or with a ".." part,
// folders parted by "/" or "\". Such names are refused, never followed.
bool LeadsOutsideArchive(const char* name);
