/*
 * Measures and produces the UTF-8 form of windows-1251 bytes. The length is counted without
 * decoding: one for each byte, one more for each high byte and another for each three-byte
 * character. Decoding runs the shared loop with a block step chosen at run time; the portable step
 * takes ASCII blocks alone and leaves the others to the table.
 */
#include <algorithm>

#include "text/detail/block.h"
#include "text/detail/windows1251.h"
#include "text/detail/windows1251_loops.h"
#if FILEMAP_TEXT_SSSE3
#include "text/detail/windows1251_ssse3.h"
#endif

namespace filemap::text::windows1251 {

namespace {

unsigned length_of(unsigned char byte) {
  return kUtf8Packed[byte] >> 24;
}

// Bytes whose character takes three bytes in UTF-8 lie in 0x80-0x9F, or are 0xB9 (№).
bool may_hold_three_byte_characters(Block b) {
  return any(mask((b & 0xE0) == 0x80) | mask(b == 0xB9));
}

}  // namespace

std::size_t decoded_length(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t length = n;
  std::size_t i = 0;
  while (n - i >= kBlockSize) {
    // Each lane counts its high bytes; 255 blocks fill a lane at most.
    Block high_bytes{};
    const std::size_t stop = i + std::min<std::size_t>((n - i) / kBlockSize, 255) * kBlockSize;
    for (; i < stop; i += kBlockSize) {
      const Block b = load_block(p + i);
      high_bytes += b >> 7;
      if (may_hold_three_byte_characters(b)) {
        for (std::size_t k = i; k < i + kBlockSize; ++k) {
          // € (0x88) counts once in n, once in high_bytes and once here, three in all; Ђ (0x80)
          // passes the block test too but adds nothing here.
          length += length_of(p[k]) == 3;
        }
      }
    }
    length += sum_lanes(high_bytes);
  }
  for (; i < n; ++i) {
    length += length_of(p[i]) - 1;
  }
  return length;
}

void append_decoded_portable(std::string& text, std::string_view bytes) {
  decode_loop(text, bytes, copy_ascii_block);
}

void append_decoded(std::string& text, std::string_view bytes) {
#if FILEMAP_TEXT_SSSE3
  if (has_ssse3()) {
    append_decoded_ssse3(text, bytes);
    return;
  }
#endif
  append_decoded_portable(text, bytes);
}

}  // namespace filemap::text::windows1251
