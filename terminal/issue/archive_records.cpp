#include "terminal/issue/archive_records.h"

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

namespace {

bool ReadAt(int file, std::int64_t offset, std::uint8_t* bytes, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    ssize_t got = pread(file, bytes + done, count - done, offset + static_cast<std::int64_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
}

std::uint64_t Little(const std::uint8_t* bytes, int count) {
  std::uint64_t value = 0;
  for (int at = count - 1; at >= 0; --at) value = value << 8 | bytes[at];
  return value;
}

constexpr std::uint8_t SevenZipSignature[6] = {'7', 'z', 0xBC, 0xAF, 0x27, 0x1C};

// A 7z header's bytes, read one field after the other; any field that runs
// past the end makes the whole read fail.
struct Fields {
  const std::uint8_t* At;
  const std::uint8_t* End;
  bool Failed = false;

  std::uint8_t Byte() {
    if (At >= End) {
      Failed = true;
      return 0;
    }
    return *At++;
  }
  // 7z's NUMBER: the leading one bits of the first byte tell how many bytes
  // follow, little-endian; the rest of the first byte are the high bits.
  std::uint64_t Number() {
    std::uint8_t first = Byte();
    int extra = 0;
    while (extra < 8 && (first & (0x80 >> extra)) != 0) ++extra;
    if (End - At < extra) {
      Failed = true;
      return 0;
    }
    std::uint64_t value = Little(At, extra);
    At += extra;
    if (extra < 7) value |= static_cast<std::uint64_t>(first & (0x7F >> extra)) << (8 * extra);
    return value;
  }
  void Skip(std::uint64_t count) {
    if (static_cast<std::uint64_t>(End - At) < count) {
      Failed = true;
      At = End;
      return;
    }
    At += count;
  }
};

enum SevenZipProperty : std::uint8_t {
  PropertyEnd = 0x00,
  PlainHeader = 0x01,
  PackInfo = 0x06,
  UnpackInfo = 0x07,
  Size = 0x09,
  Crc = 0x0A,
  Folder = 0x0B,
  CodersUnpackSize = 0x0C,
  EncodedHeader = 0x17,
};

// A folder's most coders and streams: far more than any coder chain needs.
constexpr std::uint64_t FieldLimit = 64;

// The digests of count items: all defined, or a bit for each, then 4 bytes a digest.
void SkipDigests(Fields& fields, std::uint64_t count) {
  std::uint64_t defined = count;
  if (fields.Byte() == 0) {
    defined = 0;
    for (std::uint64_t at = 0; at < count; at += 8) {
      std::uint8_t bits = fields.Byte();
      for (int bit = 0; bit < 8 && at + bit < count; ++bit) defined += (bits >> (7 - bit)) & 1;
    }
  }
  fields.Skip(4 * defined);
}

void SkipPackInfo(Fields& fields) {
  fields.Number();  // where the packed streams start
  std::uint64_t streams = fields.Number();
  if (streams > FieldLimit) fields.Failed = true;
  for (std::uint8_t id; !fields.Failed && (id = fields.Byte()) != PropertyEnd;) {
    if (id == Size) {
      for (std::uint64_t at = 0; at < streams; ++at) fields.Number();
    } else if (id == Crc) {
      SkipDigests(fields, streams);
    } else {
      fields.Failed = true;
    }
  }
}

// One folder's coders; returns how many streams they put out.
std::uint64_t SkipFolder(Fields& fields) {
  std::uint64_t coders = fields.Number(), inputs = 0, outputs = 0;
  if (coders == 0 || coders > FieldLimit) fields.Failed = true;
  for (std::uint64_t coder = 0; coder < coders && !fields.Failed; ++coder) {
    std::uint8_t flags = fields.Byte();
    if (flags & 0x80) fields.Failed = true;  // alternative methods: never written
    fields.Skip(flags & 0x0F);               // the codec's id
    std::uint64_t in = 1, out = 1;
    if (flags & 0x10) {
      in = fields.Number();
      out = fields.Number();
    }
    if (flags & 0x20) fields.Skip(fields.Number());  // the codec's properties
    if (in > FieldLimit || out > FieldLimit) fields.Failed = true;
    inputs += in;
    outputs += out;
  }
  if (fields.Failed || outputs == 0 || inputs + 1 < outputs) {
    fields.Failed = true;
    return 0;
  }
  for (std::uint64_t pair = 0; pair + 1 < outputs; ++pair) {
    fields.Number();
    fields.Number();
  }
  std::uint64_t packed = inputs - (outputs - 1);
  for (std::uint64_t at = 0; packed > 1 && at < packed; ++at) fields.Number();
  return outputs;
}

// The most bytes any stream of the encoded header's folders unpacks to.
std::uint64_t EncodedHeaderBytes(Fields& fields) {
  std::uint8_t id = fields.Byte();
  if (id == PackInfo) {
    SkipPackInfo(fields);
    id = fields.Byte();
  }
  if (id != UnpackInfo || fields.Byte() != Folder) {
    fields.Failed = true;
    return 0;
  }
  std::uint64_t folders = fields.Number();
  if (folders == 0 || folders > FieldLimit || fields.Byte() != 0) {  // folders elsewhere: never written
    fields.Failed = true;
    return 0;
  }
  std::uint64_t streams = 0;
  for (std::uint64_t folder = 0; folder < folders && !fields.Failed; ++folder) {
    streams += SkipFolder(fields);
  }
  if (fields.Byte() != CodersUnpackSize) fields.Failed = true;
  std::uint64_t most = 0;
  for (std::uint64_t stream = 0; stream < streams && !fields.Failed; ++stream) {
    std::uint64_t bytes = fields.Number();
    if (bytes > most) most = bytes;
  }
  return most;
}

}  // namespace

bool StartsAsSevenZip(int file) {
  std::uint8_t start[sizeof SevenZipSignature];
  return ReadAt(file, 0, start, sizeof start) && std::memcmp(start, SevenZipSignature, sizeof start) == 0;
}

RecordsVerdict CheckSevenZipHeader(int file, std::int64_t fileBytes) {
  constexpr std::int64_t StartBytes = 32;
  std::uint8_t start[StartBytes];
  if (!ReadAt(file, 0, start, sizeof start)) return RecordsVerdict::Damaged;
  std::uint64_t offset = Little(start + 12, 8), size = Little(start + 20, 8);
  std::uint64_t room = static_cast<std::uint64_t>(fileBytes - StartBytes);
  if (offset > room || size > room - offset) return RecordsVerdict::Damaged;
  if (size == 0) return RecordsVerdict::Sound;  // no entries
  static std::uint8_t header[4096];
  std::size_t taken = size < sizeof header ? static_cast<std::size_t>(size) : sizeof header;
  if (!ReadAt(file, StartBytes + static_cast<std::int64_t>(offset), header, taken)) {
    return RecordsVerdict::Damaged;
  }
  Fields fields{header + 1, header + taken};
  std::uint64_t unpacked;
  if (header[0] == PlainHeader) {
    unpacked = size;
  } else if (header[0] == EncodedHeader) {
    unpacked = EncodedHeaderBytes(fields);
  } else {
    return RecordsVerdict::Damaged;
  }
  if (fields.Failed) return RecordsVerdict::Damaged;
  return unpacked > SevenZipHeaderLimit ? RecordsVerdict::TooManyEntries : RecordsVerdict::Sound;
}

RecordsVerdict CheckZipDirectory(int file, std::int64_t fileBytes) {
  constexpr std::int64_t EndBytes = 22, LongestComment = 0xFFFF, LocatorBytes = 20;
  constexpr std::int64_t CentralHeaderBytes = 46;
  static std::uint8_t tail[EndBytes + LongestComment];
  std::int64_t tailBytes = fileBytes < EndBytes + LongestComment ? fileBytes : EndBytes + LongestComment;
  std::int64_t tailAt = fileBytes - tailBytes;
  if (tailBytes < EndBytes || !ReadAt(file, tailAt, tail, static_cast<std::size_t>(tailBytes))) {
    return RecordsVerdict::Damaged;
  }
  // The last end record whose comment fits in the file.
  std::int64_t end = tailBytes - EndBytes;
  while (end >= 0 && !(std::memcmp(tail + end, "PK\5\6", 4) == 0 &&
                       end + EndBytes + static_cast<std::int64_t>(Little(tail + end + 20, 2)) <= tailBytes)) {
    --end;
  }
  // A ZIP without its end record is one cut short, or one whose directory
  // cannot be found: never read as a stream, whose entries need not state
  // their sizes before their data.
  if (end < 0) return RecordsVerdict::Damaged;
  const std::uint8_t* record = tail + end;
  std::uint64_t onThisPart = Little(record + 8, 2), count = Little(record + 10, 2);
  std::uint64_t size = Little(record + 12, 4), offset = Little(record + 16, 4);
  bool zip64 = count == 0xFFFF || size == 0xFFFFFFFF || offset == 0xFFFFFFFF ||
               (end >= LocatorBytes && std::memcmp(record - LocatorBytes, "PK\6\7", 4) == 0);
  if (zip64 || Little(record + 4, 2) != 0 || Little(record + 6, 2) != 0 || onThisPart != count) {
    return RecordsVerdict::NotRead;
  }
  if (count > ArchiveEntryCountLimit) return RecordsVerdict::TooManyEntries;
  std::int64_t endAt = tailAt + end;
  if (static_cast<std::int64_t>(offset + size) > endAt) return RecordsVerdict::Damaged;
  // Every header of the directory, one after the other, to its last byte.
  std::uint64_t at = 0, headers = 0;
  while (at < size && headers <= count) {
    std::uint8_t header[CentralHeaderBytes];
    if (size - at < CentralHeaderBytes ||
        !ReadAt(file, static_cast<std::int64_t>(offset + at), header, sizeof header) ||
        std::memcmp(header, "PK\1\2", 4) != 0) {
      return RecordsVerdict::Damaged;
    }
    at += CentralHeaderBytes + Little(header + 28, 2) + Little(header + 30, 2) + Little(header + 32, 2);
    ++headers;
  }
  return at == size && headers == count ? RecordsVerdict::Sound : RecordsVerdict::Damaged;
}
