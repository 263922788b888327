/*
 * Checks case conversion in two forms: to_upper_text and to_lower_text change UTF-8 text in place
 * and return whether anything changed, while to_upper and to_lower work on a memo's encoded bytes.
 * Tables give the input and the expected result for each direction. The encoding passed along with
 * UTF-8 text picks the letter pairs that may change, not how the text is stored. The last test
 * walks Unicode's range against GLib instead.
 */
#include <glib.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/text/text_test_support.h"
#include "text/codec.h"
#include "text/detail/byte_forms.h"

namespace filemap::text {
namespace {

using testing::lower;
using testing::upper;

// A row gives the whole expected text for both directions; a column equal to `text` means that
// direction must change nothing. `name` only labels a failure.
struct Conversion {
  const char* name;
  std::string text;
  std::string upper;
  std::string lower;
};

// UTF-8 memo texts (and files): the encoding's letters are Unicode's.
const Conversion kUtf8Conversions[] = {
    {"Cyrillic, Latin, digits, punctuation", "Привет, World! 123 ёЁ-ъ_Ъ.",
     "ПРИВЕТ, WORLD! 123 ЁЁ-Ъ_Ъ.", "привет, world! 123 ёё-ъ_ъ."},
    {"Ukrainian and Serbian letters", "ґєіїђљњћџ ҐЄІЇЂЉЊЋЏ", "ҐЄІЇЂЉЊЋЏ ҐЄІЇЂЉЊЋЏ",
     "ґєіїђљњћџ ґєіїђљњћџ"},
    {"micro sign has a two-byte partner", "µ", "Μ", "µ"},
    {"Greek", "Σίσυφος", "ΣΊΣΥΦΟΣ", "σίσυφος"},
    {"three-byte pair", "ḁḀ", "ḀḀ", "ḁḁ"},
    {"four-byte pair", "𐐨𐐀", "𐐀𐐀", "𐐨𐐨"},
    {"partners of another length stay (the last is the Kelvin sign)", "ſıİ\xE2\x84\xAA",
     "ſıİ\xE2\x84\xAA", "ſıİ\xE2\x84\xAA"},
    {"sharp s has no simple upper case", "straße", "STRAßE", "straße"},
    {"line ends and controls", "a\r\nb\rc\n\x01\x7F", "A\r\nB\rC\n\x01\x7F", "a\r\nb\rc\n\x01\x7F"},
    {"noncharacters and emoji", "\xEF\xBF\xBEx😀", "\xEF\xBF\xBEX😀", "\xEF\xBF\xBEx😀"},
    {"long ASCII run, then Cyrillic", std::string(37, 'q') + "Ж" + std::string(20, 'Q'),
     std::string(37, 'Q') + "Ж" + std::string(20, 'Q'),
     std::string(37, 'q') + "ж" + std::string(20, 'q')},
};

TEST(Utf8Case, ConvertsLettersOnlyKeepingTheLength) {
  for (const Conversion& c : kUtf8Conversions) {
    EXPECT_EQ(upper(c.text, Encoding::kUtf8), c.upper) << c.name;
    EXPECT_EQ(lower(c.text, Encoding::kUtf8), c.lower) << c.name;
    std::string text = c.text;
    // The in-place call must report a change exactly when the expected text differs: `Σίσυφος`
    // gives true, the row with ſ false, since its capital S has one byte and ſ two.
    EXPECT_EQ(to_upper_text(text, Encoding::kUtf8), c.upper != c.text) << c.name;
    EXPECT_EQ(text, c.upper) << c.name;
  }
}

// The same letters in a windows-1251 memo: only the code page's pairs change.
TEST(Windows1251TextCase, ChangesOnlyTheCodePagesLetters) {
  // The micro sign changes in UTF-8 but stays here: its capital, the Greek Μ, has no place in
  // windows-1251.
  const Conversion conversions[] = {
      {"Cyrillic, Latin, digits, punctuation", "Привет, World! 123 ёЁ-ъ_Ъ.",
       "ПРИВЕТ, WORLD! 123 ЁЁ-Ъ_Ъ.", "привет, world! 123 ёё-ъ_ъ."},
      {"Ukrainian and Serbian letters", "ґєіїђљњћџ ҐЄІЇЂЉЊЋЏ", "ҐЄІЇЂЉЊЋЏ ҐЄІЇЂЉЊЋЏ",
       "ґєіїђљњћџ ґєіїђљњћџ"},
      {"micro sign stays", "µ", "µ", "µ"},
      {"punctuation stays", "«№ — €™»", "«№ — €™»", "«№ — €™»"},
      {"characters a save would lose were filtered out before", "a?b", "A?B", "a?b"},
  };
  for (const Conversion& c : conversions) {
    for (bool upper_case : {true, false}) {
      std::string text = c.text;
      // The same text takes a second path as code-page bytes; decoded at the end, it must match
      // the text converted in UTF-8, so the two forms cannot drift apart.
      std::string bytes = encode(c.text, Encoding::kWindows1251);
      bool changed = false;
      if (upper_case) {
        changed = to_upper_text(text, Encoding::kWindows1251);
        to_upper(bytes, Encoding::kWindows1251);
      } else {
        changed = to_lower_text(text, Encoding::kWindows1251);
        to_lower(bytes, Encoding::kWindows1251);
      }
      EXPECT_EQ(text, upper_case ? c.upper : c.lower) << c.name;
      EXPECT_EQ(changed, text != c.text) << c.name;
      EXPECT_EQ(decode_as(bytes, Encoding::kWindows1251), text) << c.name;
    }
  }
}

// Text that never came from decode and the filter: bytes that are no sequence stay.
TEST(Utf8Case, InvalidSequencesAreNotTouched) {
  // Some literals are split because a hex escape takes in every hex digit after it: `\xFFb` would
  // be one escape. In the overlong row, C1 81 would give 0x41, the letter A, if its bits were
  // simply joined, yet lowering must leave it alone. The truncated row is ḁ, E1 B8 81, without its
  // last byte.
  const Conversion conversions[] = {
      {"stray bytes",
       "a\xFF"
       "b\x80"
       "c",
       "A\xFF"
       "B\x80"
       "C",
       "a\xFF"
       "b\x80"
       "c"},
      {"lead before ASCII", "\xD0z", "\xD0Z", "\xD0z"},
      {"lead at the end", "z\xD0", "Z\xD0", "z\xD0"},
      {"overlong", "\xC0\xB1\xC1\x81", "\xC0\xB1\xC1\x81", "\xC0\xB1\xC1\x81"},
      {"surrogate", "\xED\xA0\x80", "\xED\xA0\x80", "\xED\xA0\x80"},
      {"truncated three-byte pair", "\xE1\xB8", "\xE1\xB8", "\xE1\xB8"},
  };
  for (const Conversion& c : conversions) {
    for (Encoding letters : {Encoding::kUtf8, Encoding::kWindows1251}) {
      std::string text = c.text;
      EXPECT_EQ(to_upper_text(text, letters), c.upper != c.text) << c.name;
      EXPECT_EQ(text, c.upper) << c.name;
      text = c.text;
      EXPECT_EQ(to_lower_text(text, letters), c.lower != c.text) << c.name;
      EXPECT_EQ(text, c.lower) << c.name;
    }
  }
}

TEST(Case, EmptyTextStaysEmpty) {
  for (Encoding e : {Encoding::kUtf8, Encoding::kWindows1251}) {
    EXPECT_EQ(upper("", e), "");
    EXPECT_EQ(lower("", e), "");
    std::string text;
    EXPECT_FALSE(to_upper_text(text, e));
    EXPECT_FALSE(to_lower_text(text, e));
    EXPECT_EQ(text, "");
  }
}

// The memo sets its text again only when this says so: a single changed letter must count
// wherever it falls, in a block of sixteen or in the bytes after the last one.
TEST(Case, TellsWhetherTheTextChanged) {
  struct Flag {
    const char* name;
    std::string text;
    bool upper_changes;
    bool lower_changes;
  };
  // Forty capitals are two blocks of sixteen and eight bytes more, so a `q` in front is byte 0 of
  // the first block and a `q` behind is byte 40, past the last full block.
  const std::string capitals(40, 'Q');
  const std::string cyrillic_capitals = "ЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖ";
  const Flag flags[] = {
      {"no letters", "123 -- !?", false, false},
      {"ASCII capitals in blocks", capitals, false, true},
      {"one small letter in the first block", "q" + capitals, true, true},
      {"one small letter after the last block", capitals + "q", true, true},
      {"Cyrillic capitals in blocks", cyrillic_capitals, false, true},
      {"one small Cyrillic letter in a block", "ж" + cyrillic_capitals, true, true},
      {"one small Cyrillic letter at the end", cyrillic_capitals + "ж", true, true},
      {"a partner of another length only", "ſ", false, false},
  };
  for (const Flag& f : flags) {
    // The rows hold for both encodings: Ж has its pair in each, and ſ has no partner of its own
    // length in UTF-8 and no place in windows-1251.
    for (Encoding e : {Encoding::kUtf8, Encoding::kWindows1251}) {
      std::string text = f.text;
      EXPECT_EQ(to_upper_text(text, e), f.upper_changes) << f.name;
      text = f.text;
      EXPECT_EQ(to_lower_text(text, e), f.lower_changes) << f.name;
    }
  }
  // Ḁ is already a capital, so the first call finds nothing to do; the second turns E1 B8 80 into
  // E1 B8 81, three bytes for three.
  std::string three_bytes = "ḀḀ";
  EXPECT_FALSE(to_upper_text(three_bytes, Encoding::kUtf8));
  EXPECT_TRUE(to_lower_text(three_bytes, Encoding::kUtf8));
  EXPECT_FALSE(to_lower_text(three_bytes, Encoding::kWindows1251));
}

// Every scalar value against GLib's simple mappings.
TEST(Utf8Case, EveryCharacterTakesGlibsPartnerOfTheSameLength) {
  for (gunichar c = 1; c < 0x110000; ++c) {
    // Surrogates are not characters and have no valid UTF-8 form.
    if (c >= 0xD800 && c < 0xE000) {
      continue;
    }
    const std::string one = testing::utf8_of(c);
    for (bool upper_case : {true, false}) {
      const std::string partner =
          testing::utf8_of(upper_case ? g_unichar_toupper(c) : g_unichar_tolower(c));
      const std::string expected = partner.size() == one.size() ? partner : one;
      const std::string got =
          upper_case ? upper(one, Encoding::kUtf8) : lower(one, Encoding::kUtf8);
      if (got != expected) {
        ADD_FAILURE() << "U+" << std::hex << c << (upper_case ? " upper" : " lower");
      }
    }
  }
}

}  // namespace
}  // namespace filemap::text
