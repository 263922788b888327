// Sixteen bytes handled at once through GCC's and Clang's vector types (plain SSE2 on x86-64),
// for the runs of letters that make up most text.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace filemap::text {

using Block [[gnu::vector_size(16)]] = unsigned char;

inline constexpr std::size_t kBlockSize = sizeof(Block);

inline Block load_block(const void* p) {
  Block b;
  std::memcpy(&b, p, sizeof b);
  return b;
}

inline void store_block(void* p, Block b) {
  std::memcpy(p, &b, sizeof b);
}

// Comparisons yield signed lanes of all ones or all zeros; masks are kept as Blocks.
template <class Comparison>
inline Block mask(Comparison c) {
  return std::bit_cast<Block>(c);
}

inline bool any(Block m) {
  std::uint64_t halves[2];
  std::memcpy(halves, &m, sizeof m);
  return (halves[0] | halves[1]) != 0;
}

inline bool has_high_byte(Block b) {
  return any(b & 0x80);
}

// Sum of the lanes; exact for any lane values.
inline std::size_t sum_lanes(Block b) {
  std::uint64_t halves[2];
  std::memcpy(halves, &b, sizeof b);
  std::size_t sum = 0;
  for (std::uint64_t h : halves) {
    const std::uint64_t pairs = (h & 0x00FF00FF00FF00FF) + ((h >> 8) & 0x00FF00FF00FF00FF);
    sum += (pairs * 0x0001000100010001) >> 48;
  }
  return sum;
}

// Lane 0 of the result is the last lane of before; lane i is lane i-1 of b. Built of two
// shifts with zeros, which SSE2 has, where one two-block shuffle would not compile to one.
inline Block shift_in(Block before, Block b) {
  const Block zero{};
  return __builtin_shufflevector(zero, b, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28,
                                 29, 30) |
         __builtin_shufflevector(before, zero, 15, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16,
                                 16, 16, 16);
}

// Lane i of the result is lane i+1 of b; the last lane is zero.
inline Block shift_out(Block b) {
  const Block zero{};
  return __builtin_shufflevector(b, zero, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
}

}  // namespace filemap::text
