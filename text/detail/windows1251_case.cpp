#include "text/detail/block.h"
#include "text/detail/case_conversion.h"
#include "text/detail/ssse3_build.h"
#if FILEMAP_TEXT_SSSE3
#include "text/detail/windows1251_ssse3.h"
#endif

namespace filemap::text::windows1251 {

namespace {

struct Pair {
  unsigned char upper;
  unsigned char lower;
};

// The pairs outside the runs A-Z/a-z and А-Я/а-я.
constexpr Pair kScatteredPairs[] = {
    {0xA8, 0xB8},  // Ё ё
    {0x80, 0x90},  // Ђ ђ
    {0x81, 0x83},  // Ѓ ѓ
    {0xAA, 0xBA},  // Є є
    {0xBD, 0xBE},  // Ѕ ѕ
    {0xB2, 0xB3},  // І і
    {0xAF, 0xBF},  // Ї ї
    {0xA3, 0xBC},  // Ј ј
    {0x8A, 0x9A},  // Љ љ
    {0x8C, 0x9C},  // Њ њ
    {0x8E, 0x9E},  // Ћ ћ
    {0x8D, 0x9D},  // Ќ ќ
    {0xA1, 0xA2},  // Ў ў
    {0x8F, 0x9F},  // Џ џ
    {0xA5, 0xB4},  // Ґ ґ
};

constexpr std::array<unsigned char, 256> build(Case to) {
  std::array<unsigned char, 256> table{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    table[byte] = static_cast<unsigned char>(byte);
  }
  auto add = [&](unsigned char upper, unsigned char lower) {
    if (to == Case::kUpper) {
      table[lower] = upper;
    } else {
      table[upper] = lower;
    }
  };
  for (unsigned k = 0; k < 26; ++k) {
    add(static_cast<unsigned char>('A' + k), static_cast<unsigned char>('a' + k));
  }
  for (unsigned k = 0; k < 32; ++k) {
    add(static_cast<unsigned char>(0xC0 + k), static_cast<unsigned char>(0xE0 + k));
  }
  for (const Pair& pair : kScatteredPairs) {
    add(pair.upper, pair.lower);
  }
  return table;
}

// Without SSSE3's lookups the scattered pairs are matched one by one.
template <Case kTo>
Block convert_block(Block b) {
  Block converted = convert_outside_middle_row<kTo>(b);
  if (any(middle_row(b))) {
    for (const Pair& pair : kScatteredPairs) {
      const unsigned char from = kTo == Case::kUpper ? pair.lower : pair.upper;
      converted ^= mask(b == from) & static_cast<unsigned char>(pair.upper ^ pair.lower);
    }
  }
  return converted;
}

template <Case kTo>
void convert(unsigned char* p, std::size_t n, const std::array<unsigned char, 256>& table) {
  std::size_t i = 0;
  for (; n - i >= kBlockSize; i += kBlockSize) {
    store_block(p + i, convert_block<kTo>(load_block(p + i)));
  }
  for (; i < n; ++i) {
    p[i] = table[p[i]];
  }
}

}  // namespace

constexpr std::array<unsigned char, 256> kUpper = build(Case::kUpper);
constexpr std::array<unsigned char, 256> kLower = build(Case::kLower);

void convert_case(unsigned char* bytes, std::size_t n, Case to) {
#if FILEMAP_TEXT_SSSE3
  if (has_ssse3()) {
    convert_case_ssse3(bytes, n, to);
    return;
  }
#endif
  convert_case_portable(bytes, n, to);
}

void convert_case_portable(unsigned char* bytes, std::size_t n, Case to) {
  if (to == Case::kUpper) {
    convert<Case::kUpper>(bytes, n, kUpper);
  } else {
    convert<Case::kLower>(bytes, n, kLower);
  }
}

}  // namespace filemap::text::windows1251
