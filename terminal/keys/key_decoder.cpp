#include "terminal/keys/key_decoder.h"

#include "dos/code_page_437.h"
#include "dos/console.h"
#include "terminal/keys/key_table.h"

namespace {

constexpr std::uint8_t Escape = 0x1B;
constexpr std::uint8_t BreakByte = 0x03;  // Ctrl+C

// An unknown control sequence still unfinished after this many bytes is
// garbage: it is dropped now, and so is its rest when that comes.
constexpr std::size_t MaxUnfinishedSequence = 32;
bool SkippingSequence = false;

enum class Outcome { Key, Drop, Break, Wait };

// What the bytes at the front stand for, and how many of them it takes.
struct Decoded {
  Outcome What;
  std::size_t Length;
  DosKey Key;
};

constexpr Decoded Waiting = {Outcome::Wait, 0, NoKey};

Decoded Dropped(std::size_t length) { return {Outcome::Drop, length, NoKey}; }

Decoded Typed(DosKey key, std::size_t length) {
  return key.Code == 0 ? Dropped(length) : Decoded{Outcome::Key, length, key};
}

// Parameter and intermediate bytes of a control sequence, then its final byte.
bool IsParameterByte(std::uint8_t byte) { return byte >= 0x20 && byte <= 0x3F; }
bool IsFinalByte(std::uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }

Decoded DecodeAscii(std::uint8_t byte) {
  if (byte == BreakByte) return {Outcome::Break, 1, NoKey};
  if (byte == '\n') return Typed(PlainKey('\r'), 1);
  if (byte == 0x7F) return Typed(PlainKey(0x08), 1);  // Backspace
  // Ctrl+letters (among them Backspace 08h, Tab 09h, Enter 0Dh) and the
  // printable characters; 00h and 1Ch-1Fh have no code.
  if ((byte >= 0x01 && byte <= 0x1A) || (byte >= 0x20 && byte <= 0x7E)) return Typed(PlainKey(byte), 1);
  return Dropped(1);
}

// A UTF-8 character becomes its code page 437 byte, but never a control
// code; a character the code page lacks, or a malformed one, is dropped.
Decoded DecodeUtf8(const std::uint8_t* bytes, std::size_t count, bool final) {
  std::uint8_t lead = bytes[0];
  std::size_t length;
  char32_t character;
  std::uint8_t lowest = 0x80;  // range of the next continuation byte: no
  std::uint8_t highest = 0xBF;  // overlong forms, surrogates or past 10FFFFh
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    character = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    character = lead & 0x0F;
    if (lead == 0xE0) lowest = 0xA0;
    if (lead == 0xED) highest = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    character = lead & 0x07;
    if (lead == 0xF0) lowest = 0x90;
    if (lead == 0xF4) highest = 0x8F;
  } else {
    return Dropped(1);
  }
  for (std::size_t index = 1; index < length; ++index) {
    if (index == count) return final ? Dropped(count) : Waiting;
    std::uint8_t next = bytes[index];
    if (next < lowest || next > highest) return Dropped(index);
    lowest = 0x80;
    highest = 0xBF;
    character = (character << 6) | (next & 0x3F);
  }
  int byte = CodePage437Byte(character);
  if (byte < 0x20 || byte == 0x7F) return Dropped(length);
  return Typed(PlainKey(static_cast<std::uint8_t>(byte)), length);
}

// A control sequence the table does not know (ESC, its introducer, then
// parameter bytes up to a final byte) is dropped whole.
Decoded UnknownSequence(const std::uint8_t* bytes, std::size_t count, bool final) {
  std::size_t length = 2;
  while (length < count && IsParameterByte(bytes[length])) ++length;
  if (length < count) return Dropped(IsFinalByte(bytes[length]) ? length + 1 : length);
  if (final) return Dropped(count);
  if (count > MaxUnfinishedSequence) {
    SkippingSequence = true;
    return Dropped(count);
  }
  return Waiting;
}

Decoded DecodeEscape(const std::uint8_t* bytes, std::size_t count, bool final) {
  KeyMatch match = MatchKeySequence(bytes, count);
  if (match.Pending && !final) return Waiting;
  if (match.Length > 0) return Typed(match.Key, match.Length);
  if (count == 1) return final ? Typed(PlainKey(Escape), 1) : Waiting;
  std::uint8_t next = bytes[1];
  if (next == Escape) return Typed(PlainKey(Escape), 1);
  bool controlSequence =
      next == '[' || (next == 'O' && count > 2 && (IsParameterByte(bytes[2]) || IsFinalByte(bytes[2])));
  if (controlSequence) return UnknownSequence(bytes, count, final);
  return Typed(AltKey(next), 2);  // ESC and a character: Alt with that key
}

Decoded DecodeOne(const std::uint8_t* bytes, std::size_t count, bool final) {
  if (bytes[0] == Escape) return DecodeEscape(bytes, count, final);
  if (bytes[0] < 0x80) return DecodeAscii(bytes[0]);
  return DecodeUtf8(bytes, count, final);
}

// The rest of an over-long control sequence, up to and with its final byte.
std::size_t SkipSequenceRest(const std::uint8_t* bytes, std::size_t count) {
  std::size_t used = 0;
  while (SkippingSequence && used < count) {
    std::uint8_t byte = bytes[used];
    if (IsParameterByte(byte)) {
      ++used;
      continue;
    }
    if (IsFinalByte(byte)) ++used;
    SkippingSequence = false;
  }
  return used;
}

}  // namespace

std::size_t DecodeKeys(const std::uint8_t* bytes, std::size_t count, bool final) {
  std::size_t used = SkipSequenceRest(bytes, count);
  if (final) SkippingSequence = false;  // no more came: the sequence is over
  while (used < count) {
    Decoded next = DecodeOne(bytes + used, count - used, final);
    if (next.What == Outcome::Wait) break;
    if (next.What == Outcome::Key) {
      if (!QueueDosKey(next.Key)) break;
    } else if (next.What == Outcome::Break) {
      BreakRequested = 1;
    }
    used += next.Length;
  }
  return used;
}
