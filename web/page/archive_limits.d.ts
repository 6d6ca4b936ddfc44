// The archive limits of dos/archive_rules.h, written at build time by
// make_archive_limits.py.

/** No entry unpacks to more bytes than this. */
export const ArchiveEntryLimit: number;
/** All the entries together declare and unpack to at most this many bytes. */
export const ArchiveTotalLimit: number;
/** An archive holds at most this many entries. */
export const ArchiveEntryCountLimit: number;
