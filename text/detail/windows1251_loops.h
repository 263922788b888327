// The decoding and encoding loops, in a portable form and, on x86, one with SSSE3's byte
// shuffles, which put the variable-length sequences of a whole block in place at once. The public
// functions choose by the processor; tests compare both forms.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "memory/huge_pages.h"
#include "text/detail/block.h"
#include "text/detail/ssse3_build.h"
#include "text/detail/windows1251.h"

namespace filemap::text::windows1251 {

void append_decoded_portable(std::string& text, std::string_view bytes);
std::string encode_portable(std::string_view text);
#if FILEMAP_TEXT_SSSE3
void append_decoded_ssse3(std::string& text, std::string_view bytes);
std::string encode_ssse3(std::string_view text);
#endif

// decode_block(p, out) writes the text of the 16 bytes at p and returns its end, or returns
// null to leave them to the byte-by-byte path. It may store up to 32 bytes past out.
template <class BlockDecoder>
[[gnu::always_inline]] inline void decode_loop(std::string& text, std::string_view bytes,
                                               BlockDecoder decode_block) {
  constexpr std::size_t kChunk = 4096;
  // Three bytes of text at most for each byte, and the padding of the widest store.
  unsigned char buffer[kChunk * 3 + kBlockSize];
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  for (std::size_t start = 0; start < n; start += kChunk) {
    const std::size_t stop = std::min(n, start + kChunk);
    unsigned char* out = buffer;
    std::size_t i = start;
    for (; stop - i >= kBlockSize; i += kBlockSize) {
      if (unsigned char* const block_end = decode_block(p + i, out)) {
        out = block_end;
        continue;
      }
#pragma GCC unroll 16
      for (std::size_t k = 0; k < kBlockSize; ++k) {
        out = put_utf8(p[i + k], out);
      }
    }
    for (; i < stop; ++i) {
      out = put_utf8(p[i], out);
    }
    text.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(out - buffer));
  }
}

// encode_block(p, out) writes the bytes of the 16 bytes of text at p, moves out past them and
// returns where the next block starts, or returns null to leave them to the character-by-
// character path. It may store up to 16 bytes past out.
template <class BlockEncoder>
[[gnu::always_inline]] inline std::string encode_loop(std::string_view text,
                                                      BlockEncoder encode_block) {
  constexpr std::size_t kChunk = 4096;
  unsigned char buffer[kChunk + 2 * kBlockSize];
  std::string bytes;
  memory::reserve_in_huge_pages(bytes, text.size());
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* const end = p + text.size();
  while (p < end) {
    unsigned char* out = buffer;
    // Each pass adds one block's worth at most.
    while (p < end && out <= buffer + kChunk) {
      if (end - p >= static_cast<std::ptrdiff_t>(kBlockSize)) {
        if (const unsigned char* const next = encode_block(p, out)) {
          p = next;
          continue;
        }
      }
      for (const unsigned char* const stop = std::min(end, p + kBlockSize); p < stop;) {
        if (*p < 0x80) {
          *out++ = *p++;
        } else {
          const unsigned char byte = encode_character(p, end);
          *out++ = byte != 0 ? byte : '?';
        }
      }
    }
    bytes.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(out - buffer));
  }
  return bytes;
}

// The block both forms handle alike: ASCII, where the bytes are the text.
inline unsigned char* copy_ascii_block(const unsigned char* p, unsigned char* out) {
  const Block b = load_block(p);
  if (has_high_byte(b)) {
    return nullptr;
  }
  store_block(out, b);
  return out + kBlockSize;
}

}  // namespace filemap::text::windows1251
