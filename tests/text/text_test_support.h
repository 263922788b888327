// Helpers shared by the text tests.
#pragma once

#include <glib.h>

#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>

#include "text/codec.h"
#include "text/detail/byte_forms.h"

namespace filemap::text::testing {

inline std::string bytes_from(std::initializer_list<unsigned> values) {
  std::string s;
  for (unsigned v : values) {
    s.push_back(static_cast<char>(v));
  }
  return s;
}

inline std::string utf8_of(char32_t c) {
  char buffer[6];
  return std::string(buffer, static_cast<std::size_t>(g_unichar_to_utf8(c, buffer)));
}

// Random bytes from 0x01 to 0xFF: what map and read can hand over.
inline std::string random_bytes(std::mt19937& rng, std::size_t max_length) {
  std::uniform_int_distribution<std::size_t> length(0, max_length);
  std::uniform_int_distribution<int> byte(1, 255);
  std::string s(length(rng), '\0');
  for (char& c : s) {
    c = static_cast<char>(byte(rng));
  }
  return s;
}

// Valid UTF-8 (no zero) mixing sequences of every length, Cyrillic and ASCII most often.
inline std::string random_utf8(std::mt19937& rng, std::size_t max_characters) {
  std::uniform_int_distribution<std::size_t> count(0, max_characters);
  std::uniform_int_distribution<int> kind(0, 9);
  std::string s;
  for (std::size_t n = count(rng); n > 0; --n) {
    char32_t c;
    switch (kind(rng)) {
      case 0:
      case 1:
      case 2:
        c = std::uniform_int_distribution<char32_t>(1, 0x7F)(rng);
        break;
      case 3:
      case 4:
      case 5:
        c = std::uniform_int_distribution<char32_t>(0x400, 0x45F)(rng);
        break;
      case 6:
        c = std::uniform_int_distribution<char32_t>(0x80, 0x7FF)(rng);
        break;
      case 7:
      case 8:
        do {
          c = std::uniform_int_distribution<char32_t>(0x800, 0xFFFF)(rng);
        } while (c >= 0xD800 && c < 0xE000);
        break;
      default:
        c = std::uniform_int_distribution<char32_t>(0x10000, 0x10FFFF)(rng);
    }
    s += utf8_of(c);
  }
  return s;
}

// Russian text as a windows-1251 file holds it: mostly letters and spaces, now and then the
// code page's other characters (Ё, «, —, ...) and a control byte.
inline std::string random_russian_bytes(std::mt19937& rng, std::size_t max_length) {
  std::uniform_int_distribution<std::size_t> length(0, max_length);
  std::uniform_int_distribution<int> kind(0, 19);
  std::string s(length(rng), '\0');
  for (char& c : s) {
    const int k = kind(rng);
    const int byte = k < 12 ? std::uniform_int_distribution<int>(0xC0, 0xFF)(rng)
                     : k < 16
                         ? (k == 12 ? ' ' : std::uniform_int_distribution<int>(0x20, 0x7E)(rng))
                     : k < 19 ? std::uniform_int_distribution<int>(0x80, 0xBF)(rng)
                              : std::uniform_int_distribution<int>(1, 0x1F)(rng);
    c = static_cast<char>(byte);
  }
  return s;
}

// Russian text in UTF-8, with the rest of U+0400-U+045F and now and then anything at all.
inline std::string random_russian_utf8(std::mt19937& rng, std::size_t max_characters) {
  std::uniform_int_distribution<std::size_t> count(0, max_characters);
  std::uniform_int_distribution<int> kind(0, 19);
  std::string s;
  for (std::size_t n = count(rng); n > 0; --n) {
    const int k = kind(rng);
    if (k < 12) {
      s += utf8_of(std::uniform_int_distribution<char32_t>(0x410, 0x44F)(rng));
    } else if (k < 16) {
      s += static_cast<char>(std::uniform_int_distribution<int>(0x20, 0x7E)(rng));
    } else if (k < 19) {
      s += utf8_of(std::uniform_int_distribution<char32_t>(0x400, 0x45F)(rng));
    } else {
      s += random_utf8(rng, 1);
    }
  }
  return s;
}

inline std::string upper(std::string s, Encoding e) {
  to_upper(s, e);
  return s;
}

inline std::string lower(std::string s, Encoding e) {
  to_lower(s, e);
  return s;
}

inline const char* name_of(Encoding e) {
  return e == Encoding::kUtf8 ? "UTF-8" : "windows-1251";
}

}  // namespace filemap::text::testing
