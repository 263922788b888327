#include <array>

#include "text/detail/utf8.h"
#include "text/detail/windows1251_characters.h"
#include "text/detail/windows1251_loops.h"
#include "text/detail/windows1251_ssse3.h"

namespace filemap::text::windows1251 {

namespace {

// The first and the second byte of the sequences of 0x80-0xBF, as four rows of sixteen.
constexpr std::array<unsigned char, 64> build_middle_row(int which) {
  std::array<unsigned char, 64> bytes{};
  for (unsigned k = 0; k < 64; ++k) {
    unsigned char sequence[4] = {};
    utf8::put(character_of(0x80 + k), sequence);
    bytes[k] = sequence[which];
  }
  return bytes;
}

constexpr std::array<Shuffle, 256> kExpand = build_shuffles(true);
constexpr std::array<unsigned char, 64> kMiddleLeads = build_middle_row(0);
constexpr std::array<unsigned char, 64> kMiddleContinuations = build_middle_row(1);

// Bytes of ASCII and two-byte characters are spread into their sequences a block at a time;
// а-я/А-Я (0xC0-0xFF: U+0410-U+044F) are 0xD0 0x90-0xBF and 0xD1 0x80-0x8F.
[[gnu::target("ssse3")]] unsigned char* decode_block(const unsigned char* p, unsigned char* out) {
  const Block b = load_block(p);
  if (!has_high_byte(b)) {
    store_block(out, b);
    return out + kBlockSize;
  }
  const Block ascii = mask(b < 0x80);
  const Block letters = mask(b >= 0xC0);
  const Block second_half = mask(b >= 0xF0);
  Block firsts = (ascii & b) | (letters & ((second_half & 1) + 0xD0));
  Block continuations = b - 0x30 - (second_half & 0x40);
  // The rest are two-byte characters (Ё, ё, «, », ...) but for some punctuation of three.
  if (const Block middle = ~(ascii | letters); any(middle)) {
    const Block leads = look_up_middle_row(kMiddleLeads.data(), b);
    if (any(middle & mask(leads >= 0xE0))) {
      return nullptr;
    }
    firsts |= middle & leads;
    continuations =
        (continuations & ~middle) | (middle & look_up_middle_row(kMiddleContinuations.data(), b));
  }
  const auto two_bytes = static_cast<unsigned>(_mm_movemask_epi8(m128(~ascii)));
  const __m128i first_bytes = m128(firsts);
  const __m128i second_bytes = m128(continuations);
  for (const unsigned half : {0u, 1u}) {
    const unsigned m = (two_bytes >> (8 * half)) & 0xFF;
    const __m128i interleaved = half == 0 ? _mm_unpacklo_epi8(first_bytes, second_bytes)
                                          : _mm_unpackhi_epi8(first_bytes, second_bytes);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), shuffle(interleaved, kExpand[m]));
    out += 8 + kCounts[m];
  }
  return out;
}

}  // namespace

[[gnu::target("ssse3")]] void append_decoded_ssse3(std::string& text, std::string_view bytes) {
  decode_loop(text, bytes, decode_block);
}

}  // namespace filemap::text::windows1251
