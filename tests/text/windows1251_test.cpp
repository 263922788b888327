/*
 * Checks the windows-1251 conversion byte by byte and in long strings, against sources outside the
 * codec. Decoding is compared with iconv, and encoding must give the original bytes back. For case
 * conversion, two tables are built, one from listed letter pairs and one from GLib's Unicode case
 * mapping; they must agree before the pairs table judges the results. Both tables are built with
 * the codec's own encode or decode_as, so they rely on what the earlier tests check.
 */
#include <glib.h>
#include <gtest/gtest.h>
#include <iconv.h>

#include <array>
#include <random>
#include <string>

#include "tests/text/text_test_support.h"
#include "text/codec.h"
#include "text/detail/byte_forms.h"

namespace filemap::text {
namespace {

using testing::bytes_from;

// Ascending order puts 0x80 right after 0x7F, where it is a continuation byte without a lead; the
// string is therefore not valid UTF-8 and decode must choose windows-1251.
std::string all_bytes() {
  std::string s;
  for (unsigned b = 1; b < 256; ++b) {
    s.push_back(static_cast<char>(b));
  }
  return s;
}

TEST(Windows1251, EveryByteRoundTripsAlone) {
  for (unsigned b = 1; b < 256; ++b) {
    const std::string byte = bytes_from({b});
    const Decoded decoded = decode(byte);
    // A single byte below 0x80 is valid UTF-8, while a higher one can't stand alone in it.
    EXPECT_EQ(decoded.encoding, b < 0x80 ? Encoding::kUtf8 : Encoding::kWindows1251) << b;
    EXPECT_EQ(encode(decoded.utf8, decoded.encoding), byte) << b;
    // Naming the encoding sends the ASCII bytes through the windows-1251 conversion too, which
    // decode did not choose for them.
    EXPECT_EQ(encode(decode_as(byte, Encoding::kWindows1251), Encoding::kWindows1251), byte) << b;
  }
}

TEST(Windows1251, AllBytesTogetherRoundTrip) {
  const Decoded decoded = decode(all_bytes());
  ASSERT_EQ(decoded.encoding, Encoding::kWindows1251);
  EXPECT_TRUE(
      g_utf8_validate(decoded.utf8.data(), static_cast<gssize>(decoded.utf8.size()), nullptr));
  EXPECT_EQ(encode(decoded.utf8, Encoding::kWindows1251), all_bytes());
}

// glibc's converter leaves 0x98 undefined; the WHATWG index, and so this program, gives it
// U+0098.
TEST(Windows1251, CharactersAgreeWithIconvAnd0x98IsU0098) {
  iconv_t cd = iconv_open("UTF-8", "CP1251");
  // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv_open's error value
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  for (unsigned b = 1; b < 256; ++b) {
    const std::string decoded = decode_as(bytes_from({b}), Encoding::kWindows1251);
    // Handled before the iconv call, which would report an error for this byte and end the test.
    if (b == 0x98) {
      EXPECT_EQ(decoded, "\xC2\x98");
      continue;
    }
    char in = static_cast<char>(b);
    char out[8];
    // iconv moves these pointers and lowers the counts as it converts, so they are set anew for
    // each byte; afterwards out_p - out is the number of bytes written.
    char* in_p = &in;
    char* out_p = out;
    std::size_t in_left = 1;
    std::size_t out_left = sizeof out;
    ASSERT_NE(iconv(cd, &in_p, &in_left, &out_p, &out_left), static_cast<std::size_t>(-1)) << b;
    EXPECT_EQ(decoded, std::string(out, static_cast<std::size_t>(out_p - out))) << b;
  }
  iconv_close(cd);
}

struct CasePair {
  const char* upper;
  const char* lower;
};

// The code page's letters with a partner in it.
constexpr CasePair kPairs[] = {
    {"Ё", "ё"}, {"Ђ", "ђ"}, {"Ѓ", "ѓ"}, {"Є", "є"}, {"Ѕ", "ѕ"}, {"І", "і"}, {"Ї", "ї"}, {"Ј", "ј"},
    {"Љ", "љ"}, {"Њ", "њ"}, {"Ћ", "ћ"}, {"Ќ", "ќ"}, {"Ў", "ў"}, {"Џ", "џ"}, {"Ґ", "ґ"},
};

// Indexed by byte value; an entry is the byte it converts to, or the same byte when it has no
// partner.
struct ExpectedTables {
  std::array<unsigned char, 256> upper;
  std::array<unsigned char, 256> lower;
};

ExpectedTables expected_from_pairs() {
  ExpectedTables t;
  for (unsigned b = 0; b < 256; ++b) {
    t.upper[b] = t.lower[b] = static_cast<unsigned char>(b);
  }
  // ASSERT_EQ returns without a value, so it can't stand directly in a function that returns a
  // table. In this lambda a failure leaves just the one pair unset. For Ё and ё, bytes 0xA8 and
  // 0xB8, it sets upper[0xB8] to 0xA8 and lower[0xA8] to 0xB8.
  auto add = [&](const std::string& upper, const std::string& lower) {
    const std::string u = encode(upper, Encoding::kWindows1251);
    const std::string l = encode(lower, Encoding::kWindows1251);
    ASSERT_EQ(u.size(), 1u) << upper;
    ASSERT_EQ(l.size(), 1u) << lower;
    t.upper[static_cast<unsigned char>(l[0])] = static_cast<unsigned char>(u[0]);
    t.lower[static_cast<unsigned char>(u[0])] = static_cast<unsigned char>(l[0]);
  };
  for (char c = 'a'; c <= 'z'; ++c) {
    add(std::string(1, static_cast<char>(c - 'a' + 'A')), std::string(1, c));
  }
  const std::string upper_run = "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ";
  const std::string lower_run = "абвгдежзийклмнопрстуфхцчшщъыьэюя";
  // These letters take two bytes each in UTF-8, so a step of 2 walks both runs letter by letter. Ё
  // lies outside the run and comes from kPairs.
  for (std::size_t i = 0; i < upper_run.size(); i += 2) {
    add(upper_run.substr(i, 2), lower_run.substr(i, 2));
  }
  for (const CasePair& pair : kPairs) {
    add(pair.upper, pair.lower);
  }
  return t;
}

// The rule behind the list: a byte changes when its character's simple case partner is in
// the code page.
ExpectedTables expected_from_unicode() {
  ExpectedTables t;
  // The loop starts at 1, so entry 0 is filled here; the whole arrays are compared later, and the
  // other table maps 0 to itself.
  t.upper[0] = t.lower[0] = 0;
  for (unsigned b = 1; b < 256; ++b) {
    const std::string text = decode_as(bytes_from({b}), Encoding::kWindows1251);
    const gunichar c = g_utf8_get_char(text.c_str());
    // A partner the code page lacks leaves the byte as it is: µ, byte 0xB5, has the capital
    // U+039C, which windows-1251 can't hold. A character without a partner comes back from GLib
    // unchanged and encodes to b again.
    auto partner_byte = [&](gunichar partner) {
      const std::string p = testing::utf8_of(partner);
      return can_hold(p, Encoding::kWindows1251)
                 ? static_cast<unsigned char>(encode(p, Encoding::kWindows1251)[0])
                 : static_cast<unsigned char>(b);
    };
    t.upper[b] = partner_byte(g_unichar_toupper(c));
    t.lower[b] = partner_byte(g_unichar_tolower(c));
  }
  return t;
}

std::string apply(const std::array<unsigned char, 256>& table, std::string s) {
  for (char& c : s) {
    // Without the cast, bytes from 0x80 up would be negative indexes where char is signed.
    c = static_cast<char>(table[static_cast<unsigned char>(c)]);
  }
  return s;
}

TEST(Windows1251, CaseTablesAreTheListedPairsAndNothingElse) {
  const ExpectedTables pairs = expected_from_pairs();
  const ExpectedTables unicode = expected_from_unicode();
  EXPECT_EQ(pairs.upper, unicode.upper);
  EXPECT_EQ(pairs.lower, unicode.lower);
  int changed = 0;
  for (unsigned b = 1; b < 256; ++b) {
    const std::string byte = bytes_from({b});
    EXPECT_EQ(testing::upper(byte, Encoding::kWindows1251), apply(pairs.upper, byte)) << b;
    EXPECT_EQ(testing::lower(byte, Encoding::kWindows1251), apply(pairs.lower, byte)) << b;
    changed += pairs.upper[b] != b;
  }
  // 26 Latin letters, then 32 from the Russian run and 15 from kPairs; a pair counts once, by its
  // lower-case byte.
  EXPECT_EQ(changed, 26 + 47);
  // The same bytes in one string take the wide path through runs of letters.
  EXPECT_EQ(testing::upper(all_bytes(), Encoding::kWindows1251), apply(pairs.upper, all_bytes()));
  EXPECT_EQ(testing::lower(all_bytes(), Encoding::kWindows1251), apply(pairs.lower, all_bytes()));
}

// Long texts go through the paths that take sixteen bytes and more at once.
TEST(Windows1251, CaseOfLongTextFollowsTheTables) {
  const ExpectedTables pairs = expected_from_pairs();
  std::mt19937 rng(99);
  for (int round = 0; round < 2000; ++round) {
    // Russian text gives long runs of letters, while random bytes mix in the rest of the code
    // page; lengths from 0 to 300 also leave tails shorter than sixteen bytes.
    const std::string bytes =
        round % 2 == 0 ? testing::random_russian_bytes(rng, 300) : testing::random_bytes(rng, 300);
    ASSERT_EQ(testing::upper(bytes, Encoding::kWindows1251), apply(pairs.upper, bytes));
    ASSERT_EQ(testing::lower(bytes, Encoding::kWindows1251), apply(pairs.lower, bytes));
  }
}

}  // namespace
}  // namespace filemap::text
