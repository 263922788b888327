/*
 * Builds the decoding and encoding tables at compile time. Both directions come from character_of,
 * so a change to a character there reaches them together and they cannot disagree.
 */
#include "text/detail/utf8.h"
#include "text/detail/windows1251.h"
#include "text/detail/windows1251_characters.h"

namespace filemap::text::windows1251 {

namespace {

constexpr std::array<std::uint32_t, 256> build_utf8_packed() {
  std::array<std::uint32_t, 256> table{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    unsigned char sequence[4] = {};
    const int length = utf8::put(character_of(byte), sequence);
    // The first byte goes lowest: № (U+2116, bytes E2 84 96) packs as 0x039684E2.
    table[byte] = sequence[0] | (sequence[1] << 8) | (sequence[2] << 16) |
                  (static_cast<std::uint32_t>(length) << 24);
  }
  return table;
}

constexpr std::array<char32_t, 256> build_characters() {
  std::array<char32_t, 256> table{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    table[byte] = character_of(byte);
  }
  return table;
}

template <std::size_t N>
constexpr std::array<unsigned char, N> build_from(char32_t base) {
  std::array<unsigned char, N> table{};
  // ASCII is left out, so no entry stores byte 0 and a 0 can mean that the code page has no such
  // character. With base 0x2000, € (U+20AC) puts 0x88 at index 0xAC.
  for (unsigned byte = 0x80; byte < 256; ++byte) {
    const char32_t c = character_of(byte);
    if (c >= base && c - base < N) {
      table[c - base] = static_cast<unsigned char>(byte);
    }
  }
  return table;
}

}  // namespace

constexpr std::array<char32_t, 256> kCharacters = build_characters();
constexpr std::array<std::uint32_t, 256> kUtf8Packed = build_utf8_packed();
constexpr std::array<unsigned char, 0x800> kFromTwoByte = build_from<0x800>(0);
constexpr std::array<unsigned char, 0x200> kFromThreeByte = build_from<0x200>(kThreeByteBase);

}  // namespace filemap::text::windows1251
