/*
 * Escapes a null-terminated string one byte at a time.
 */
#include "terminal/quoted_text.h"

void WriteQuoted(std::FILE* out, const char* text) {
  std::fputc('\'', out);
  // Unsigned, so that 0xE9 prints as \xe9 and is not sign-extended.
  for (const unsigned char* at = reinterpret_cast<const unsigned char*>(text); *at != 0; ++at) {
    if (*at == '\\' || *at == '\'') {
      std::fprintf(out, "\\%c", *at);
    } else if (*at >= 0x20 && *at < 0x7F) {
      std::fputc(*at, out);
    } else {
      std::fprintf(out, "\\x%02x", *at);
    }
  }
  std::fputc('\'', out);
}
