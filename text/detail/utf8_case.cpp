#include <glib.h>

#include <algorithm>

#include "text/detail/block.h"
#include "text/detail/case_conversion.h"
#include "text/detail/cyrillic_block.h"
#include "text/detail/utf8.h"
#include "text/detail/windows1251.h"

namespace filemap::text::utf8 {

namespace {

// The partner of each character from U+0080 to U+07FF as its two UTF-8 bytes (the character
// itself where it keeps its case), indexed by code point: one load per two-byte character.
using TwoByteTable = std::array<std::array<unsigned char, 2>, 0x800>;

template <class Partner>
TwoByteTable build_table(Partner partner) {
  TwoByteTable table{};
  unsigned char sequence[4];
  for (char32_t c = 0x80; c < table.size(); ++c) {
    const char32_t p = partner(c);
    // A partner of another length is dropped and the character keeps its case: U+0131 has the
    // one-byte capital I, so its entry is itself. Entries below 0x80 stay zero and are not read,
    // as convert looks up two-byte sequences only.
    put(encoded_length(p) == 2 ? p : c, sequence);
    table[c] = {sequence[0], sequence[1]};
  }
  return table;
}

char32_t unicode_partner(char32_t c, Case to) {
  return to == Case::kUpper ? g_unichar_toupper(c) : g_unichar_tolower(c);
}

const TwoByteTable& unicode_table(Case to) {
  // Built on the first call and kept for the life of the process; the language makes this
  // initialization safe between threads.
  static const TwoByteTable upper =
      build_table([](char32_t c) { return unicode_partner(c, Case::kUpper); });
  static const TwoByteTable lower =
      build_table([](char32_t c) { return unicode_partner(c, Case::kLower); });
  return to == Case::kUpper ? upper : lower;
}

constexpr Case other_than(Case to) {
  return to == Case::kUpper ? Case::kLower : Case::kUpper;
}

// What one conversion makes of a character: its partner where that has the same length.
char32_t converted(char32_t c, Case to) {
  const char32_t partner = unicode_partner(c, to);
  return encoded_length(partner) == encoded_length(c) ? partner : c;
}

// `to` after the other case, one conversion after the other.
char32_t converted_after_other(char32_t c, Case to) {
  return converted(converted(c, other_than(to)), to);
}

const TwoByteTable& unicode_table_after_other(Case to) {
  static const TwoByteTable upper =
      build_table([](char32_t c) { return converted_after_other(c, Case::kUpper); });
  static const TwoByteTable lower =
      build_table([](char32_t c) { return converted_after_other(c, Case::kLower); });
  return to == Case::kUpper ? upper : lower;
}

char32_t windows1251_partner(char32_t c, const std::array<unsigned char, 256>& bytes) {
  const unsigned char byte = windows1251::byte_of(c);
  // Zero from byte_of means there is no byte to look up, so the character is its own partner.
  return byte == 0 ? c : windows1251::kCharacters[bytes[byte]];
}

// Every windows-1251 letter outside ASCII is a two-byte character.
const TwoByteTable& windows1251_table(Case to) {
  static const TwoByteTable upper =
      build_table([](char32_t c) { return windows1251_partner(c, windows1251::kUpper); });
  static const TwoByteTable lower =
      build_table([](char32_t c) { return windows1251_partner(c, windows1251::kLower); });
  return to == Case::kUpper ? upper : lower;
}

template <Case kTo>
unsigned char convert_ascii(unsigned char b) {
  constexpr unsigned char kFirst = kTo == Case::kUpper ? 'a' : 'A';
  // The cast wraps bytes below kFirst to large values, so one comparison tests both ends: for
  // upper case, 'A' gives 0xE0, which is not below 26.
  return static_cast<unsigned char>(b - kFirst) < 26 ? b ^ 0x20 : b;
}

template <Case kTo>
Block convert_ascii(Block b) {
  constexpr unsigned char kFirst = kTo == Case::kUpper ? 'a' : 'A';
  return b ^ (mask(b - kFirst < 26) & 0x20);
}

// Within U+0400-U+045F a letter and its partner are a fixed distance apart: а-п/А-П and
// р-я/Р-Я 0x20, ѐ-џ/Ѐ-Џ 0x50; in UTF-8 that moves the continuation and sometimes the lead.
template <Case kTo>
Block convert_cyrillic(const CyrillicBlock& c) {
  // Every mask reads the original b, not r, so one adjustment cannot trigger the next. For р, 0xD1
  // 0x80, the continuation gains 0x20 and the lead flips, giving 0xD0 0xA0; ѐ, 0xD1 0x90, loses
  // 0x10 and becomes 0xD0 0x80.
  const Block b = c.bytes;
  Block r = convert_ascii<kTo>(b);
  if constexpr (kTo == Case::kUpper) {
    r -= c.after_d0 & mask(b >= 0xB0) & 0x20;
    r += c.after_d1 & mask(b < 0x90) & 0x20;
    r -= c.after_d1 & mask(b >= 0x90) & 0x10;
    r ^= c.d1 & 0x01;
  } else {
    // Capitals: Ѐ-Џ 0xD0 0x80-0x8F, А-П 0xD0 0x90-0x9F, Р-Я 0xD0 0xA0-0xAF.
    auto first_row = [](Block x) { return mask(x < 0x90); };
    auto third_row = [](Block x) { return mask(x >= 0xA0) & mask(x < 0xB0); };
    r += c.after_d0 & first_row(b) & 0x10;
    r += c.after_d0 & mask(b >= 0x90) & mask(b < 0xA0) & 0x20;
    r -= c.after_d0 & third_row(b) & 0x20;
    // Only the first and third rows change lead, and a lead's lane sees its continuation through
    // c.next: Р, 0xD0 0xA0, becomes 0xD1 0x80, while А, 0xD0 0x90, becomes 0xD0 0xB0 under the
    // same lead.
    r ^= c.d0 & (first_row(c.next) | third_row(c.next)) & 0x01;
  }
  return r;
}

// Whether anything changed is gathered as the differences' bits, so the loops keep no branch.
// kAfterOther: the other case first, then kTo, in one pass. ASCII letters and the Cyrillic of the
// blocks are pairs both ways, so there that is kTo alone; the tables and the longer characters
// take both steps.
template <Case kTo, bool kBeyondTwoBytes, bool kAfterOther = false>
bool convert(unsigned char* p, std::size_t n, const TwoByteTable& table) {
  unsigned char* const end = p + n;
  Block changed_blocks{};
  unsigned changed = 0;
  while (p < end) {
    if (end - p >= static_cast<std::ptrdiff_t>(kBlockSize)) {
      const Block b = load_block(p);
      if (!has_high_byte(b)) {
        const Block converted = convert_ascii<kTo>(b);
        changed_blocks |= converted ^ b;
        store_block(p, converted);
        p += kBlockSize;
        continue;
      }
      if (CyrillicBlock cyrillic; take_cyrillic_block(p, !kBeyondTwoBytes, cyrillic)) {
        const Block converted = convert_cyrillic<kTo>(cyrillic);
        changed_blocks |= converted ^ cyrillic.bytes;
        store_block(p, converted);
        p += cyrillic.whole;
        continue;
      }
    }
    for (unsigned char* const stop = std::min(end, p + kBlockSize); p < stop;) {
      const unsigned char lead = p[0];
      if (lead < 0x80) {
        const unsigned char converted = convert_ascii<kTo>(lead);
        changed |= converted ^ lead;
        *p++ = converted;
      } else if (lead >= 0xC2 && lead <= 0xDF && end - p >= 2 && is_continuation(p[1])) {
        const auto& partner = table[code_point(p, 2)];
        changed |= (partner[0] ^ p[0]) | (partner[1] ^ p[1]);
        p[0] = partner[0];
        p[1] = partner[1];
        p += 2;
      } else if (const int length = sequence_length(p, end); length == 0) {
        ++p;
      } else {
        if constexpr (kBeyondTwoBytes && kAfterOther) {
          const char32_t c = code_point(p, length);
          const char32_t partner = converted_after_other(c, kTo);
          if (partner != c) {
            changed = 1;
            put(partner, p);
          }
        } else if constexpr (kBeyondTwoBytes) {
          const char32_t c = code_point(p, length);
          const char32_t partner = unicode_partner(c, kTo);
          if (partner != c && encoded_length(partner) == length) {
            changed = 1;
            put(partner, p);
          }
        }
        p += length;
      }
    }
  }
  return changed != 0 || any(changed_blocks);
}

}  // namespace

bool convert_case(unsigned char* text, std::size_t n, Case to, Encoding letters) {
  if (letters == Encoding::kUtf8) {
    if (to == Case::kUpper) {
      return convert<Case::kUpper, true>(text, n, unicode_table(to));
    }
    return convert<Case::kLower, true>(text, n, unicode_table(to));
  }
  if (to == Case::kUpper) {
    return convert<Case::kUpper, false>(text, n, windows1251_table(to));
  }
  return convert<Case::kLower, false>(text, n, windows1251_table(to));
}

bool convert_case_after_other(unsigned char* text, std::size_t n, Case to) {
  if (to == Case::kUpper) {
    return convert<Case::kUpper, true, true>(text, n, unicode_table_after_other(to));
  }
  return convert<Case::kLower, true, true>(text, n, unicode_table_after_other(to));
}

}  // namespace filemap::text::utf8
