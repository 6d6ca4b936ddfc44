#include "terminal/quoted_name.h"

#include <langinfo.h>

#include <cstdint>
#include <cstring>

namespace {

struct CodeRange {
  char32_t First;
  char32_t Last;
};

// Characters that are no printable text: controls, and the invisible ones
// that change the order or the look of what follows them.
constexpr CodeRange HiddenCharacters[] = {
    {0x00, 0x1F},      // C0 controls
    {0x7F, 0x9F},      // DEL and the C1 controls
    {0x200B, 0x200F},  // zero-width spaces and joiners, direction marks
    {0x2028, 0x202E},  // line and paragraph separators, direction embeddings and overrides
    {0x2060, 0x2069},  // word joiner, invisible operators, direction isolates
    {0xFEFF, 0xFEFF},  // zero-width no-break space
};

bool IsHidden(char32_t character) {
  for (const CodeRange& range : HiddenCharacters) {
    if (character >= range.First && character <= range.Last) return true;
  }
  return false;
}

// The length of a UTF-8 sequence by its first byte; 0 for a byte that
// starts none.
std::size_t SequenceLength(std::uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The length of the valid UTF-8 sequence at bytes (at most `left` of them)
// that encodes a printable character, or 0: an invalid, overlong or cut
// sequence, a surrogate, a code beyond U+10FFFF, or a hidden character.
std::size_t PrintableSequence(const std::uint8_t* bytes, std::size_t left) {
  std::uint8_t lead = bytes[0];
  std::size_t length = SequenceLength(lead);
  if (length == 0 || length > left) return 0;
  char32_t character = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t at = 1; at < length; ++at) {
    if ((bytes[at] & 0xC0) != 0x80) return 0;
    character = (character << 6) | (bytes[at] & 0x3F);
  }
  constexpr char32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (character < Smallest[length] || character > 0x10FFFF) return 0;
  if (character >= 0xD800 && character <= 0xDFFF) return 0;
  return IsHidden(character) ? 0 : length;
}

bool LocaleIsUtf8() { return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; }

struct Piece {
  char Bytes[4];
  std::size_t Length;
};

// The shown form of the character or byte at the front of the name, which
// moves on past it.
Piece TakePiece(const std::uint8_t*& bytes, std::size_t& left, bool utf8) {
  std::size_t length = PrintableSequence(bytes, left);
  if (length > 1 && !utf8) length = 0;
  Piece piece = {};
  if (bytes[0] == '\\') {
    piece = {{'\\', '\\'}, 2};
    length = 1;
  } else if (length == 0) {
    std::uint8_t byte = bytes[0];
    piece = {{'\\', static_cast<char>('0' + (byte >> 6)), static_cast<char>('0' + ((byte >> 3) & 7)),
              static_cast<char>('0' + (byte & 7))},
             4};
    length = 1;
  } else {
    std::memcpy(piece.Bytes, bytes, length);
    piece.Length = length;
  }
  bytes += length;
  left -= length;
  return piece;
}

std::size_t ShownLength(const char* name, bool utf8) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(name);
  std::size_t left = std::strlen(name);
  std::size_t total = 0;
  while (left > 0) total += TakePiece(bytes, left, utf8).Length;
  return total;
}

constexpr char Cut[] = "...";
constexpr std::size_t CutLength = sizeof Cut - 1;

}  // namespace

const char* QuoteName(const char* name, char* text, std::size_t capacity) {
  if (capacity == 0) return text;
  const bool utf8 = LocaleIsUtf8();
  std::size_t limit = capacity - 1;
  const bool cut = ShownLength(name, utf8) > limit;
  if (cut) limit = limit > CutLength ? limit - CutLength : 0;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(name);
  std::size_t left = std::strlen(name);
  std::size_t used = 0;
  while (left > 0) {
    Piece piece = TakePiece(bytes, left, utf8);
    if (used + piece.Length > limit) break;  // never half an escape or a character
    std::memcpy(text + used, piece.Bytes, piece.Length);
    used += piece.Length;
  }
  if (cut) {
    std::size_t kept = capacity - 1 - used < CutLength ? capacity - 1 - used : CutLength;
    std::memcpy(text + used, Cut, kept);
    used += kept;
  }
  text[used] = '\0';
  return text;
}
