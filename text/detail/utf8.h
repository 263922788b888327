// UTF-8 as GLib accepts it (g_utf8_validate, and so GTK's text buffer): no overlong forms, no
// surrogates, nothing above U+10FFFF; noncharacters such as U+FFFE are allowed.
#pragma once

#include <cstddef>
#include <string_view>

namespace filemap::text::utf8 {

constexpr bool is_continuation(unsigned char b) {
  return (b & 0xC0) == 0x80;
}

// Length of the valid sequence starting at p (1 to 4), or 0 when none starts there.
constexpr int sequence_length(const unsigned char* p, const unsigned char* end) {
  const unsigned char b0 = p[0];
  if (b0 < 0x80) {
    return 1;
  }
  const std::ptrdiff_t left = end - p;
  if (b0 < 0xC2) {
    return 0;
  }
  if (b0 < 0xE0) {
    return left >= 2 && is_continuation(p[1]) ? 2 : 0;
  }
  if (b0 < 0xF0) {
    if (left < 3 || !is_continuation(p[2])) {
      return 0;
    }
    const unsigned char low = b0 == 0xE0 ? 0xA0 : 0x80;   // overlong below U+0800
    const unsigned char high = b0 == 0xED ? 0x9F : 0xBF;  // surrogates
    return p[1] >= low && p[1] <= high ? 3 : 0;
  }
  if (b0 < 0xF5) {
    if (left < 4 || !is_continuation(p[2]) || !is_continuation(p[3])) {
      return 0;
    }
    const unsigned char low = b0 == 0xF0 ? 0x90 : 0x80;   // overlong below U+10000
    const unsigned char high = b0 == 0xF4 ? 0x8F : 0xBF;  // above U+10FFFF
    return p[1] >= low && p[1] <= high ? 4 : 0;
  }
  return 0;
}

// The code point of a valid sequence of the given length.
constexpr char32_t code_point(const unsigned char* p, int length) {
  switch (length) {
    case 1:
      return p[0];
    case 2:
      return (char32_t{p[0] & 0x1Fu} << 6) | (p[1] & 0x3Fu);
    case 3:
      return (char32_t{p[0] & 0x0Fu} << 12) | (char32_t{p[1] & 0x3Fu} << 6) | (p[2] & 0x3Fu);
    default:
      return (char32_t{p[0] & 0x07u} << 18) | (char32_t{p[1] & 0x3Fu} << 12) |
             (char32_t{p[2] & 0x3Fu} << 6) | (p[3] & 0x3Fu);
  }
}

constexpr int encoded_length(char32_t c) {
  return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

// Writes the sequence of c (a scalar value) at out; returns its length.
constexpr int put(char32_t c, unsigned char* out) {
  const int length = encoded_length(c);
  switch (length) {
    case 1:
      out[0] = static_cast<unsigned char>(c);
      break;
    case 2:
      out[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
      out[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
      break;
    case 3:
      out[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
      out[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
      out[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
      break;
    default:
      out[0] = static_cast<unsigned char>(0xF0 | (c >> 18));
      out[1] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
      out[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
      out[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
  }
  return length;
}

bool is_valid(std::string_view s);

}  // namespace filemap::text::utf8
