// Code page 1251 as the WHATWG index has it: every one of the 256 bytes is a character (0x98,
// left undefined by some tables, is U+0098), so every byte string decodes and encodes back.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "text/detail/utf8.h"

namespace filemap::text::windows1251 {

extern const std::array<char32_t, 256> kCharacters;

// Each byte's UTF-8 sequence in the low bytes of a little-endian word, its length in the top
// byte: one load and one store per byte when decoding.
extern const std::array<std::uint32_t, 256> kUtf8Packed;

// Writes the byte's sequence and three bytes of padding after it; returns the sequence's end.
inline unsigned char* put_utf8(unsigned char byte, unsigned char* out) {
  std::uint32_t packed = kUtf8Packed[byte];
  const unsigned length = packed >> 24;
  if constexpr (std::endian::native == std::endian::big) {
    packed = __builtin_bswap32(packed);
  }
  std::memcpy(out, &packed, sizeof packed);
  return out + length;
}

// The byte of each character from U+0080 to U+07FF, and from U+2000 to U+21FF (punctuation, the
// euro, the numero and trade mark signs); 0 where the code page has none.
extern const std::array<unsigned char, 0x800> kFromTwoByte;
inline constexpr char32_t kThreeByteBase = 0x2000;
extern const std::array<unsigned char, 0x200> kFromThreeByte;

// The byte of a character above U+007F, or 0 when the code page cannot hold it.
inline unsigned char byte_of(char32_t c) {
  if (c < kFromTwoByte.size()) {
    return kFromTwoByte[c];
  }
  return c - kThreeByteBase < kFromThreeByte.size() ? kFromThreeByte[c - kThreeByteBase] : 0;
}

// The byte of the character at p (not ASCII), or 0 when the code page has none or no valid
// sequence starts at p; moves p past the character, or past one byte of an invalid sequence,
// so that each becomes one '?'.
inline unsigned char encode_character(const unsigned char*& p, const unsigned char* end) {
  const unsigned char lead = p[0];
  if (lead >= 0xC2 && lead <= 0xDF && end - p >= 2 && utf8::is_continuation(p[1])) {
    const char32_t c = utf8::code_point(p, 2);
    p += 2;
    return kFromTwoByte[c];
  }
  const int length = utf8::sequence_length(p, end);
  if (length == 0) {
    ++p;
    return 0;
  }
  const char32_t c = utf8::code_point(p, length);
  p += length;
  return byte_of(c);
}

// The length of the bytes decoded into UTF-8, found without decoding them.
std::size_t decoded_length(std::string_view bytes);

// Appends the bytes decoded into UTF-8 (the text's capacity should already hold them).
void append_decoded(std::string& text, std::string_view bytes);

// The text's characters as bytes; '?' for each one the code page lacks.
std::string encode(std::string_view text);

}  // namespace filemap::text::windows1251
