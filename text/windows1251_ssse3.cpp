#include <tmmintrin.h>

#include <array>
#include <bit>

#include "text/case_conversion.h"
#include "text/cyrillic_block.h"
#include "text/utf8.h"
#include "text/windows1251_characters.h"
#include "text/windows1251_loops.h"

namespace filemap::text::windows1251 {

namespace {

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
constexpr std::array<Shuffle, 256> kCompact = build_shuffles(false);
constexpr std::array<unsigned char, 256> kCounts = build_counts();
constexpr std::array<unsigned char, 64> kMiddleLeads = build_middle_row(0);
constexpr std::array<unsigned char, 64> kMiddleContinuations = build_middle_row(1);

__m128i m128(Block b) {
  return std::bit_cast<__m128i>(b);
}

[[gnu::target("ssse3")]] __m128i shuffle(__m128i bytes, const Shuffle& s) {
  return _mm_shuffle_epi8(bytes, _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data())));
}

// Looks each byte of 0x80-0xBF up in 64 bytes; other lanes get rubbish.
[[gnu::target("ssse3")]] Block look_up_middle_row(const unsigned char* row_bytes, Block b) {
  const __m128i column = m128(b & 0x0F);
  const Block row = (b >> 4) & 3;
  Block found{};
  for (unsigned char r = 0; r < 4; ++r) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row_bytes + 16 * r));
    found |= mask(row == r) & std::bit_cast<Block>(_mm_shuffle_epi8(bytes, column));
  }
  return found;
}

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
  const unsigned two_bytes = static_cast<unsigned>(_mm_movemask_epi8(m128(~ascii)));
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

// The scattered pairs all lie in 0x80-0xBF, looked up in the table sixteen bytes at a time.
// Text either has such bytes every few blocks or none at all: deciding once for four blocks
// keeps the branch predictable.
template <Case kTo>
[[gnu::target("ssse3")]] void convert(unsigned char* p, std::size_t n,
                                      const std::array<unsigned char, 256>& table) {
  auto convert_with_middle_row = [&table](Block b) {
    const Block middle = middle_row(b);
    return (convert_outside_middle_row<kTo>(b) & ~middle) |
           (middle & look_up_middle_row(table.data() + 0x80, b));
  };
  constexpr std::size_t kGroup = 4 * kBlockSize;
  std::size_t i = 0;
  for (; n - i >= kGroup; i += kGroup) {
    Block blocks[4];
    Block middle{};
    for (std::size_t k = 0; k < 4; ++k) {
      blocks[k] = load_block(p + i + k * kBlockSize);
      middle |= middle_row(blocks[k]);
    }
    const bool scattered = any(middle);
    for (std::size_t k = 0; k < 4; ++k) {
      store_block(p + i + k * kBlockSize, scattered ? convert_with_middle_row(blocks[k])
                                                    : convert_outside_middle_row<kTo>(blocks[k]));
    }
  }
  for (; n - i >= kBlockSize; i += kBlockSize) {
    store_block(p + i, convert_with_middle_row(load_block(p + i)));
  }
  for (; i < n; ++i) {
    p[i] = table[p[i]];
  }
}

}  // namespace

bool has_ssse3() {
  static const bool present = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") != 0;
  }();
  return present;
}

[[gnu::target("ssse3")]] void append_decoded_ssse3(std::string& text, std::string_view bytes) {
  decode_loop(text, bytes, decode_block);
}

[[gnu::target("ssse3")]] std::string encode_ssse3(std::string_view text) {
  return encode_loop(text, encode_block);
}

void convert_case_ssse3(unsigned char* bytes, std::size_t n, Case to) {
  if (to == Case::kUpper) {
    convert<Case::kUpper>(bytes, n, kUpper);
  } else {
    convert<Case::kLower>(bytes, n, kLower);
  }
}

}  // namespace filemap::text::windows1251
