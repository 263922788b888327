#include <array>

#include "text/detail/cyrillic_block.h"
#include "text/detail/utf8.h"
#include "text/detail/windows1251_loops.h"
#include "text/detail/windows1251_ssse3.h"

namespace filemap::text::windows1251 {

namespace {

constexpr std::array<Shuffle, 256> kCompact = build_shuffles(false);

// The reverse, from a block of ASCII and Cyrillic text: the continuation lanes become the
// bytes, and the lead lanes are squeezed out.
[[gnu::target("ssse3")]] const unsigned char* encode_block(const unsigned char* p,
                                                           unsigned char*& out) {
  if (unsigned char* const end = copy_ascii_block(p, out)) {
    out = end;
    return p + kBlockSize;
  }
  utf8::CyrillicBlock c;
  if (!utf8::take_cyrillic_block(p, true, c)) {
    return nullptr;
  }
  const Block b = c.bytes;
  Block encoded = b + (c.after_d0 & 0x30) + (c.after_d1 & 0x70);
  // Ѐ-Џ and ѐ-џ (Ё and ё among them) are scattered over the code page.
  const Block scattered = (c.after_d0 & mask(b < 0x90)) | (c.after_d1 & mask(b >= 0x90));
  if (any(scattered)) {
    unsigned char bytes[kBlockSize];
    store_block(bytes, encoded);
    for (std::size_t k = 1; k < kBlockSize; ++k) {
      if (scattered[k] != 0) {
        bytes[k] = kFromTwoByte[utf8::code_point(p + k - 1, 2)];
      }
    }
    encoded = load_block(bytes);
  }
  const unsigned kept = ~static_cast<unsigned>(_mm_movemask_epi8(m128(c.leads))) & 0xFFFF;
  for (const unsigned half : {0u, 1u}) {
    const unsigned m = (kept >> (8 * half)) & 0xFF;
    const __m128i lanes = half == 0 ? m128(encoded) : _mm_srli_si128(m128(encoded), 8);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), shuffle(lanes, kCompact[m]));
    out += kCounts[m];
  }
  return p + c.whole;
}

}  // namespace

[[gnu::target("ssse3")]] std::string encode_ssse3(std::string_view text) {
  return encode_loop(text, encode_block);
}

}  // namespace filemap::text::windows1251
