// What the SSSE3 kernels share: byte shuffles built as tables, and a 64-entry lookup of the
// bytes 0x80-0xBF. Included only where the processor may be x86.
#pragma once

#include <tmmintrin.h>

#include <array>
#include <bit>
#include <cstddef>

#include "text/detail/block.h"

namespace filemap::text::windows1251 {

using Shuffle = std::array<unsigned char, 16>;

// For each mask of eight lanes: lane j's first byte, and its second where bit j is set, packed
// to the front (for decoding, from pairs of bytes interleaved); or only the lanes whose bit is
// set (for encoding). 0x80 clears the lanes after them.
constexpr std::array<Shuffle, 256> build_shuffles(bool pairs) {
  std::array<Shuffle, 256> table{};
  for (unsigned m = 0; m < 256; ++m) {
    Shuffle& s = table[m];
    s.fill(0x80);
    unsigned out = 0;
    for (unsigned j = 0; j < 8; ++j) {
      const bool set = (m >> j & 1) != 0;
      if (pairs) {
        s[out++] = static_cast<unsigned char>(2 * j);
        if (set) {
          s[out++] = static_cast<unsigned char>(2 * j + 1);
        }
      } else if (set) {
        s[out++] = static_cast<unsigned char>(j);
      }
    }
  }
  return table;
}

constexpr std::array<unsigned char, 256> build_counts() {
  std::array<unsigned char, 256> counts{};
  for (unsigned m = 0; m < 256; ++m) {
    counts[m] = static_cast<unsigned char>(std::popcount(m));
  }
  return counts;
}

// The set bits of each mask of eight lanes.
inline constexpr std::array<unsigned char, 256> kCounts = build_counts();

inline __m128i m128(Block b) {
  return std::bit_cast<__m128i>(b);
}

[[gnu::target("ssse3")]] inline __m128i shuffle(__m128i bytes, const Shuffle& s) {
  return _mm_shuffle_epi8(bytes, _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data())));
}

// Looks each byte of 0x80-0xBF up in 64 bytes; other lanes get rubbish.
[[gnu::target("ssse3")]] inline Block look_up_middle_row(const unsigned char* row_bytes, Block b) {
  const __m128i column = m128(b & 0x0F);
  const Block row = (b >> 4) & 3;
  Block found{};
  for (unsigned char r = 0; r < 4; ++r) {
    const __m128i bytes =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(row_bytes + std::size_t{16} * r));
    found |= mask(row == r) & std::bit_cast<Block>(_mm_shuffle_epi8(bytes, column));
  }
  return found;
}

inline bool has_ssse3() {
  static const bool present = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") != 0;
  }();
  return present;
}

}  // namespace filemap::text::windows1251
