// The kernels under to_upper, to_lower and their memo-text forms: in place, length unchanged.
#pragma once

#include <array>
#include <cstddef>

#include "text/codec.h"
#include "text/detail/block.h"
#include "text/detail/ssse3_build.h"

namespace filemap::text {

enum class Case { kUpper, kLower };

namespace windows1251 {

// Each byte's case partner, or the byte itself: Latin a-z and the 47 Cyrillic pairs change.
extern const std::array<unsigned char, 256> kUpper;
extern const std::array<unsigned char, 256> kLower;

void convert_case(unsigned char* bytes, std::size_t n, Case to);

// The forms convert_case chooses from (see windows1251_loops.h).
void convert_case_portable(unsigned char* bytes, std::size_t n, Case to);
#if FILEMAP_TEXT_SSSE3
void convert_case_ssse3(unsigned char* bytes, std::size_t n, Case to);
#endif

// Outside 0x80-0xBF a letter's partner differs from it in bit 5 alone: a-z/A-Z, а-я/А-Я. The
// bytes of 0x80-0xBF come out unchanged.
template <Case kTo>
Block convert_outside_middle_row(Block b) {
  Block letters;
  if constexpr (kTo == Case::kUpper) {
    letters = mask(b - 'a' < 26) | mask(b >= 0xE0);
  } else {
    letters = mask(b - 'A' < 26) | mask(b - 0xC0 < 0x20);
  }
  return b ^ (letters & 0x20);
}

inline Block middle_row(Block b) {
  return mask((b & 0xC0) == 0x80);
}

}  // namespace windows1251

namespace utf8 {

// Valid sequences change only where the partner's sequence has the same length; letters are
// those of the encoding: all of Unicode (GLib's simple mappings) or windows-1251's pairs.
// Invalid sequences stay as they are. True when any byte changed.
bool convert_case(unsigned char* text, std::size_t n, Case to, Encoding letters);
// The other case and then `to`, in one pass, with all of Unicode's letters: what convert_case
// twice gives.
bool convert_case_after_other(unsigned char* text, std::size_t n, Case to);

}  // namespace utf8

}  // namespace filemap::text
