#include "dos/line_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>

// SSE2 where the processor has it, unless the build asks for the portable
// path (ZOP_PORTABLE_LINE_READER); both read by the same rules.
#if defined(__SSE2__) && !defined(ZOP_PORTABLE_LINE_READER)
#define ZOP_LINE_READER_SSE2 1
#include <emmintrin.h>
#endif

#include "dos/console.h"
#include "dos/issue_files.h"
#include "dos/program_end.h"

namespace {

constexpr std::uint8_t CarriageReturn = 0x0D;
constexpr std::uint8_t LineFeed = 0x0A;
constexpr std::uint8_t EndOfFileMark = 0x1A;

#if !defined(ZOP_LINE_READER_SSE2)
constexpr std::uint64_t EveryByte = 0x0101010101010101;
constexpr std::uint64_t LowSevenBits = 0x7F7F7F7F7F7F7F7F;

// The high bit of each byte of bytes that equals value, and no other bit,
// exactly (no carry or borrow between bytes): a byte that matches becomes 0,
// and only a 0 has its high bit clear both as it is and after 7Fh is added
// to its low seven bits.
constexpr std::uint64_t BytesEqualTo(std::uint64_t bytes, std::uint8_t value) {
  std::uint64_t matches = bytes ^ (EveryByte * value);
  return ~(((matches & LowSevenBits) + LowSevenBits) | matches | LowSevenBits);
}

// The high bits of the eight bytes into the low eight bits, byte i's as bit
// i: the product moves each high bit to bit 56 + i, with no two partial
// products on the same bit, so nothing carries.
constexpr std::uint64_t GatherHighBits(std::uint64_t highBits) {
  return ((highBits >> 7) * 0x0102040810204080) >> 56;
}
#endif

// Maps the CRs of the first blocks (64 bytes each) of the buffer. Returns
// true when one of them holds a 1Ah.
bool MapBlocks(TextFile& file, std::size_t blocks) {
#if defined(ZOP_LINE_READER_SSE2)
  const __m128i carriageReturn = _mm_set1_epi8(static_cast<char>(CarriageReturn));
  const __m128i mark = _mm_set1_epi8(static_cast<char>(EndOfFileMark));
  auto returns = [&](__m128i bytes) {
    return static_cast<std::uint64_t>(
        static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, carriageReturn))));
  };
  __m128i marks = _mm_setzero_si128();
  for (std::size_t w = 0; w < blocks; ++w) {
    const __m128i* parts = reinterpret_cast<const __m128i*>(file.Buffer + 64 * w);
    __m128i p0 = _mm_load_si128(parts), p1 = _mm_load_si128(parts + 1);
    __m128i p2 = _mm_load_si128(parts + 2), p3 = _mm_load_si128(parts + 3);
    file.CarriageReturns[w] = returns(p0) | returns(p1) << 16 | returns(p2) << 32 | returns(p3) << 48;
    marks = _mm_or_si128(marks, _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(p0, mark), _mm_cmpeq_epi8(p1, mark)),
                                             _mm_or_si128(_mm_cmpeq_epi8(p2, mark), _mm_cmpeq_epi8(p3, mark))));
  }
  return _mm_movemask_epi8(marks) != 0;
#else
  // Eight bytes at a time in one integer, byte i of the buffer in bits
  // 8i to 8i+7 whatever the processor's byte order.
  std::uint64_t marks = 0;
  for (std::size_t w = 0; w < blocks; ++w) {
    std::uint64_t returns = 0;
    for (std::size_t part = 0; part < 8; ++part) {
      std::uint64_t bytes;
      std::memcpy(&bytes, file.Buffer + 64 * w + 8 * part, sizeof bytes);
      if constexpr (std::endian::native == std::endian::big) bytes = __builtin_bswap64(bytes);
      returns |= GatherHighBits(BytesEqualTo(bytes, CarriageReturn)) << (8 * part);
      marks |= BytesEqualTo(bytes, EndOfFileMark);
    }
    file.CarriageReturns[w] = returns;
  }
  return marks != 0;
#endif
}

// Maps the CRs of the bytes just read, finds the first 1Ah among them, and
// sets the bit of the limit.
void MapBuffer(TextFile& file) {
  std::size_t wholeBlocks = file.Filled / 64;
  bool holdsMark = MapBlocks(file, wholeBlocks);
  std::uint64_t tail = 0;  // the last bytes of the file, byte by byte
  for (std::size_t at = 64 * wholeBlocks; at < file.Filled; ++at) {
    if (file.Buffer[at] == CarriageReturn) tail |= std::uint64_t{1} << (at % 64);
    holdsMark |= file.Buffer[at] == EndOfFileMark;
  }
  file.CarriageReturns[wholeBlocks] = tail;
  const void* mark = holdsMark ? std::memchr(file.Buffer, EndOfFileMark, file.Filled) : nullptr;
  file.MarkFound = mark != nullptr;
  file.Limit = mark ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(mark) - file.Buffer)
                    : file.Filled;
  // The CRs after a 1Ah are never read: the map ends at the limit.
  std::size_t limitWord = file.Limit / 64;
  std::uint64_t limitBit = std::uint64_t{1} << (file.Limit % 64);
  file.CarriageReturns[limitWord] = (file.CarriageReturns[limitWord] & (limitBit - 1)) | limitBit;
  file.Word = 0;
  file.Bits = file.CarriageReturns[0];
}

// Makes at least one byte available unless the file has ended: reads on
// once every byte before the limit is consumed. Returns the number of bytes
// before the limit.
std::size_t MoreBytes(TextFile& file) {
  if (file.Position < file.Limit || file.MarkFound) return file.Limit - file.Position;
  std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(TextFileBufferBytes, file.Unread));
  std::int64_t count = wanted > 0 ? ReadIssueFile(file.Handle, file.Buffer, wanted) : 0;
  if (count < 0) FatalIoError(static_cast<int>(-count));
  file.Unread -= static_cast<std::uint64_t>(count);
  file.Position = 0;
  file.Filled = static_cast<std::size_t>(count);
  MapBuffer(file);
  return file.Limit;
}

inline std::size_t Available(TextFile& file) {
  if (file.Position < file.Limit) return file.Limit - file.Position;  // the common case
  return MoreBytes(file);
}

// The next CR at or after Position, or the limit: the next set bit of the
// map. Most lines end within the next two words, which are chosen between
// without a branch that would depend on the line's length.
inline std::size_t NextLineEnd(TextFile& file) {
  std::uint64_t bits = file.Bits, next = file.CarriageReturns[file.Word + 1];
  std::uint64_t after = file.CarriageReturns[file.Word + 2];
  std::uint64_t firstEmpty = 0 - static_cast<std::uint64_t>(bits == 0);  // all ones when it is 0
  std::uint64_t bothEmpty = firstEmpty & (0 - static_cast<std::uint64_t>(next == 0));
  file.Bits = bits | (firstEmpty & next) | (bothEmpty & after);
  file.Word += (firstEmpty & 1) + (bothEmpty & 1);
  while (file.Bits == 0) file.Bits = file.CarriageReturns[++file.Word];
  return 64 * file.Word + static_cast<std::size_t>(std::countr_zero(file.Bits));
}

// The first count bytes (at most 80) at from into an empty line. With SSE2
// the copy loads 80 bytes whatever the count and keeps count of them, the
// rest of the line's characters set to 0, so that its cost does not depend
// on the line's length; the portable path copies the count.
inline void StartLine(const TextFile& file, std::size_t from, std::size_t count, Text<80>& line) {
#if defined(ZOP_LINE_READER_SSE2)
  alignas(16) static constexpr std::uint8_t Index[80] = {
      0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
      20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39,
      40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59,
      60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79};
  const __m128i keep = _mm_set1_epi8(static_cast<char>(count));
  const std::uint8_t* source = file.Buffer + from;
  auto copyPart = [&](int part) {
    __m128i index = _mm_load_si128(reinterpret_cast<const __m128i*>(Index) + part);
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source) + part);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(line.Chars) + part,
                     _mm_and_si128(bytes, _mm_cmpgt_epi8(keep, index)));
  };
  copyPart(0);
  copyPart(1);
  copyPart(2);
  copyPart(3);
  copyPart(4);
#else
  std::memcpy(line.Chars, file.Buffer + from, count);
#endif
  line.Length = count;
}

// Consumes bytes up to the next CR, the mark or the end, keeping the first 80
// of them in line (which is empty). Returns true when it stopped at a CR
// (which it leaves unconsumed). A line longer than the bytes read is taken
// part by part, serving the console on the way.
bool TakeUntilCarriageReturn(TextFile& file, Text<80>& line) {
  std::uint64_t unserved = 0;
  for (;;) {
    if (Available(file) == 0) return false;
    std::size_t end = NextLineEnd(file);
    std::size_t run = end - file.Position;
    std::size_t copy = std::min(run, sizeof line.Chars - line.Length);
    std::memcpy(line.Chars + line.Length, file.Buffer + file.Position, copy);
    line.Length += copy;
    file.Position = end;
    if (end < file.Limit) return true;
    unserved += run;
    if (unserved >= TextFileServiceBytes) {
      unserved = 0;
      ServiceSignals();
    }
  }
}

// A line that the bytes read so far do not hold to its end and the byte
// after it.
[[gnu::noinline]] void ReadLineAcrossReads(TextFile& file, Text<80>& line) {
  line.Clear();
  if (!TakeUntilCarriageReturn(file, line)) return;
  file.Bits &= file.Bits - 1;  // the CR, before a read can map the next bytes
  ++file.Position;
  if (Available(file) > 0 && file.Buffer[file.Position] == LineFeed) ++file.Position;
}

}  // namespace

bool OpenTextFileNamed(TextFile& file, const char* name) {
  // Opening may take long (an entry found in an archive) and so may the
  // first line (gigabytes skipped): what was written before shows first.
  UpdateScreen();
  int handle = OpenIssueFile(name);
  if (handle < 0) return false;
  file.Handle = handle;
  file.Position = file.Filled = file.Limit = 0;
  file.MarkFound = false;
  file.Unread = UINT64_MAX;
  return true;
}

void KeepTextFileToItsSize(TextFile& file) {
  std::int64_t size = IssueFileSize(file.Handle);
  if (size < 0) FatalIoError(static_cast<int>(-size));
  file.Unread = static_cast<std::uint64_t>(size);
}

bool TextFileEnded(TextFile& file) { return Available(file) == 0; }

void ReadTextLine(TextFile& file, Text<80>& line) {
  if (file.Position < file.Limit) {
    std::size_t end = NextLineEnd(file);
    if (end + 1 < file.Limit) {  // the common case: a CR, and the byte after it read
      std::size_t run = end - file.Position;
      StartLine(file, file.Position, run < 80 ? run : 80, line);
      file.Bits &= file.Bits - 1;
      file.Position = end + 1 + (file.Buffer[end + 1] == LineFeed);
      return;
    }
  }
  ReadLineAcrossReads(file, line);
}

void CloseTextFile(TextFile& file) {
  int handle = file.Handle;
  file.Handle = -1;
  if (handle < 0) return;
  int error = CloseIssueFile(handle);
  if (error != 0) FatalIoError(error);
}

void CloseTextFileQuietly(TextFile& file) {
  if (file.Handle >= 0) CloseIssueFile(file.Handle);
  file.Handle = -1;
}
