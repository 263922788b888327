// The characters of code page 1251, as data the compiler can build tables from.
#pragma once

#include <array>

namespace filemap::text::windows1251 {

// The characters of bytes 0x80 to 0xBF; 0xC0 to 0xFF are U+0410 to U+044F in order.
inline constexpr std::array<char16_t, 64> kPunctuationAndOthers = {
    u'Ђ', u'Ѓ', u'‚', u'ѓ', u'„', u'…', u'†', u'‡', u'€', u'‰', u'Љ', u'‹', u'Њ', u'Ќ', u'Ћ', u'Џ',
    u'ђ', u'‘', u'’', u'“', u'”', u'•', u'–', u'—', 0x98, u'™', u'љ', u'›', u'њ', u'ќ', u'ћ', u'џ',
    0xA0, u'Ў', u'ў', u'Ј', u'¤', u'Ґ', u'¦', u'§', u'Ё', u'©', u'Є', u'«', u'¬', 0xAD, u'®', u'Ї',
    u'°', u'±', u'І', u'і', u'ґ', u'µ', u'¶', u'·', u'ё', u'№', u'є', u'»', u'ј', u'Ѕ', u'ѕ', u'ї',
};

inline constexpr char32_t character_of(unsigned byte) {
  if (byte < 0x80) {
    return byte;
  }
  if (byte < 0xC0) {
    return kPunctuationAndOthers[byte - 0x80];
  }
  return 0x0410 + (byte - 0xC0);
}

}  // namespace filemap::text::windows1251
