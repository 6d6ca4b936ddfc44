// Text of at most N one-byte characters (code page 437). Storing a longer
// text keeps its first N characters: the truncation rule lives here, once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

template <std::size_t N>
struct Text {
  std::uint8_t Chars[N] = {};
  std::size_t Length = 0;

  void Assign(const std::uint8_t* bytes, std::size_t count) {
    Length = count < N ? count : N;
    if (Length > 0) std::memcpy(Chars, bytes, Length);
  }
  void Assign(const char* zeroTerminated) {
    Assign(reinterpret_cast<const std::uint8_t*>(zeroTerminated), std::strlen(zeroTerminated));
  }
  template <std::size_t M>
  void Assign(const Text<M>& other) { Assign(other.Chars, other.Length); }
  void Clear() { Length = 0; }

  const std::uint8_t* begin() const { return Chars; }
  const std::uint8_t* end() const { return Chars + Length; }
};
