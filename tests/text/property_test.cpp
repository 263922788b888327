#include <glib.h>
#include <gtest/gtest.h>

#include <new>
#include <random>
#include <string>
#include <vector>

#include "tests/text/text_test_support.h"
#include "text/codec.h"
#include "text/detail/byte_forms.h"

namespace filemap::text {
namespace {

using testing::lower;
using testing::upper;

constexpr Encoding kEncodings[] = {Encoding::kUtf8, Encoding::kWindows1251};
constexpr int kRounds = 3000;

bool valid_utf8(const std::string& s) {
  return g_utf8_validate(s.data(), static_cast<gssize>(s.size()), nullptr);
}

// Each seed is a kind of input: raw bytes, valid UTF-8, valid UTF-8 with raw bytes in it, and
// Russian text in windows-1251 and in UTF-8 (long runs of the paths that take 16 bytes at once).
constexpr int kKinds = 5;

std::string sample(std::mt19937& rng, int kind) {
  switch (kind) {
    case 0:
      return testing::random_bytes(rng, 80);
    case 1:
      return testing::random_utf8(rng, 60);
    case 2:
      return testing::random_utf8(rng, 30) + testing::random_bytes(rng, 3) +
             testing::random_utf8(rng, 30);
    case 3:
      return testing::random_russian_bytes(rng, 200);
    default:
      return testing::random_russian_utf8(rng, 120);
  }
}

// Each character to its GLib partner where that has the same length; the rest as it is.
std::string glib_case(const std::string& text, bool upper_case) {
  std::string out;
  for (const char* p = text.c_str(); p < text.c_str() + text.size(); p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char(p);
    const std::string partner =
        testing::utf8_of(upper_case ? g_unichar_toupper(c) : g_unichar_tolower(c));
    const auto length = static_cast<std::size_t>(g_utf8_next_char(p) - p);
    out += partner.size() == length ? partner : std::string(p, length);
  }
  return out;
}

TEST(Property, DecodeThenEncodeGivesBackEveryByte) {
  for (int kind = 0; kind < kKinds; ++kind) {
    std::mt19937 rng(1000 + kind);
    for (int round = 0; round < kRounds; ++round) {
      const std::string bytes = sample(rng, kind);
      const Decoded decoded = decode(bytes);
      ASSERT_TRUE(valid_utf8(decoded.utf8)) << ::testing::PrintToString(bytes);
      ASSERT_EQ(encode(decoded.utf8, decoded.encoding), bytes) << ::testing::PrintToString(bytes);
      // Any bytes at all, read as windows-1251 (the case buttons' way back).
      ASSERT_EQ(encode(decode_as(bytes, Encoding::kWindows1251), Encoding::kWindows1251), bytes);
    }
  }
}

// The limit is held against the text's exact length, which is found before decoding.
// A text kept in pieces decodes piece by piece into what decode makes of it whole, and is_utf8
// chooses as decode does.
TEST(Property, DecodingInPiecesGivesTheWholeDecoding) {
  for (int kind = 0; kind < kKinds; ++kind) {
    std::mt19937 rng(1500 + kind);
    for (int round = 0; round < kRounds; ++round) {
      const std::string bytes = sample(rng, kind) + sample(rng, kind);
      const Decoded decoded = decode(bytes);
      ASSERT_EQ(is_utf8(bytes), decoded.encoding == Encoding::kUtf8);
      // Cut where a character starts (any byte in windows-1251).
      std::size_t cut = bytes.empty() ? 0 : rng() % bytes.size();
      while (decoded.encoding == Encoding::kUtf8 && cut > 0 &&
             (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80) {
        --cut;
      }
      const std::string_view first = std::string_view(bytes).substr(0, cut);
      const std::string_view second = std::string_view(bytes).substr(cut);
      std::string utf8;
      reserve_decoded(
          utf8, decoded_length(first, decoded.encoding) + decoded_length(second, decoded.encoding));
      append_decoded(utf8, first, decoded.encoding);
      append_decoded(utf8, second, decoded.encoding);
      ASSERT_EQ(utf8, decoded.utf8) << ::testing::PrintToString(bytes);
      ASSERT_EQ(decoded_length(bytes, decoded.encoding), decoded.utf8.size());
    }
  }
}

TEST(Property, TheLimitIsTheExactLength) {
  for (int kind = 0; kind < kKinds; ++kind) {
    std::mt19937 rng(1500 + kind);
    for (int round = 0; round < kRounds; ++round) {
      const std::string bytes = sample(rng, kind);
      const std::size_t length = decode(bytes).utf8.size();
      ASSERT_EQ(decode(bytes, length).utf8.size(), length);
      if (length > 0) {
        ASSERT_THROW((void)decode(bytes, length - 1), std::bad_alloc);
      }
    }
  }
}

TEST(Property, CaseConversionKeepsTheLengthAndValidity) {
  for (int kind = 0; kind < kKinds; ++kind) {
    std::mt19937 rng(2000 + kind);
    for (int round = 0; round < kRounds; ++round) {
      const std::string bytes = sample(rng, kind);
      for (Encoding e : kEncodings) {
        for (const std::string& converted : {upper(bytes, e), lower(bytes, e)}) {
          ASSERT_EQ(converted.size(), bytes.size()) << ::testing::PrintToString(bytes);
          if (e == Encoding::kUtf8) {
            ASSERT_EQ(valid_utf8(converted), valid_utf8(bytes)) << ::testing::PrintToString(bytes);
          }
        }
      }
    }
  }
}

// The case buttons on the memo's text give what converting the file's bytes would give.
TEST(Property, MemoTextConversionMatchesByteConversion) {
  for (int kind = 0; kind < kKinds; ++kind) {
    std::mt19937 rng(3000 + kind);
    for (int round = 0; round < kRounds; ++round) {
      const Decoded decoded = decode(sample(rng, kind));
      const std::string bytes = encode(decoded.utf8, decoded.encoding);
      std::string text = decoded.utf8;
      const bool upper_changed = to_upper_text(text, decoded.encoding);
      ASSERT_EQ(text, decode_as(upper(bytes, decoded.encoding), decoded.encoding));
      ASSERT_EQ(upper_changed, text != decoded.utf8);
      text = decoded.utf8;
      const bool lower_changed = to_lower_text(text, decoded.encoding);
      ASSERT_EQ(text, decode_as(lower(bytes, decoded.encoding), decoded.encoding));
      ASSERT_EQ(lower_changed, text != decoded.utf8);
    }
  }
}

// The copying forms give the byte forms' result and say whether it differs, over texts long
// enough to be converted in several cache-sized slices, with characters across every cut.
TEST(Property, CopyingCaseConversionMatchesByteConversion) {
  std::mt19937 rng(4000);
  std::vector<std::string> texts;
  for (const char* letter : {"ж", "ḁ", "𐐨", "Ж", "q"}) {
    for (std::size_t before = (32 << 10) - 4; before <= (32 << 10); ++before) {
      texts.push_back(std::string(before, 'a') + letter + std::string(40, 'b') + letter);
      texts.push_back(std::string(before, 'A') + letter);
    }
  }
  for (int round = 0; round < 40; ++round) {
    std::string text;
    const int kind = round % kKinds;
    while (text.size() < 100'000) {
      text += sample(rng, kind);
    }
    texts.push_back(std::move(text));
  }
  for (const std::string& text : texts) {
    for (const Encoding encoding : kEncodings) {
      std::string out(text.size(), '\0');
      const bool upper_changed = to_upper_copy(text, out.data(), encoding);
      ASSERT_EQ(out, upper(text, encoding));
      ASSERT_EQ(upper_changed, out != text);
      const bool lower_changed = to_lower_copy(text, out.data(), encoding);
      ASSERT_EQ(out, lower(text, encoding));
      ASSERT_EQ(lower_changed, out != text);
    }
  }
  std::string nothing;
  EXPECT_FALSE(to_upper_copy("", nothing.data(), Encoding::kUtf8));
}

TEST(Property, Utf8CaseIsGlibsCharacterByCharacter) {
  for (int kind : {1, 4}) {
    std::mt19937 rng(7000 + kind);
    for (int round = 0; round < kRounds; ++round) {
      const std::string text = sample(rng, kind);
      ASSERT_EQ(upper(text, Encoding::kUtf8), glib_case(text, true)) << text;
      ASSERT_EQ(lower(text, Encoding::kUtf8), glib_case(text, false)) << text;
    }
  }
}

TEST(Property, UpperOfLowerIsUpperInWindows1251) {
  std::mt19937 rng(4000);
  for (int round = 0; round < kRounds; ++round) {
    const std::string bytes =
        round % 2 == 0 ? testing::random_bytes(rng, 80) : testing::random_russian_bytes(rng, 200);
    const Encoding e = Encoding::kWindows1251;
    ASSERT_EQ(upper(lower(bytes, e), e), upper(bytes, e)) << ::testing::PrintToString(bytes);
    ASSERT_EQ(lower(upper(bytes, e), e), lower(bytes, e)) << ::testing::PrintToString(bytes);
  }
}

// Unicode has letters whose round trip goes elsewhere (U+03F4 ϴ lowers to θ, which uppers to
// Θ), so the UTF-8 property is taken over the alphabets this program's texts are written in.
TEST(Property, UpperOfLowerIsUpperInUtf8OnLatinCyrillicAndGreek) {
  const std::string alphabet =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,;!?-\r\n"
      "абвгдеёжзийклмнопрстуфхцчшщъыьэюяАБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"
      "ґєіїђѓљњћќўџҐЄІЇЂЃЉЊЋЌЎЏ«»—№"
      "αβγδεζηθικλμνξοπρστυφχψωΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ";
  std::vector<std::string> letters;
  for (const char* p = alphabet.c_str(); *p != '\0'; p = g_utf8_next_char(p)) {
    letters.emplace_back(p, static_cast<std::size_t>(g_utf8_next_char(p) - p));
  }
  std::mt19937 rng(5000);
  std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1);
  for (int round = 0; round < kRounds; ++round) {
    std::string text;
    for (int n = std::uniform_int_distribution<int>(0, 50)(rng); n > 0; --n) {
      text += letters[pick(rng)];
    }
    const Encoding e = Encoding::kUtf8;
    ASSERT_EQ(upper(lower(text, e), e), upper(text, e)) << text;
    ASSERT_EQ(lower(upper(text, e), e), lower(text, e)) << text;
  }
}

// What the filter lets into a windows-1251 memo always saves without loss.
TEST(Property, FilteredTextEncodesWithoutLoss) {
  for (int kind = 0; kind < kKinds; ++kind) {
    std::mt19937 rng(6000 + kind);
    for (int round = 0; round < kRounds; ++round) {
      const std::string inserted = sample(rng, kind);
      const std::string kept = filter_insertion(inserted, Encoding::kWindows1251);
      ASSERT_TRUE(can_hold(kept, Encoding::kWindows1251));
      ASSERT_EQ(decode_as(encode(kept, Encoding::kWindows1251), Encoding::kWindows1251), kept)
          << ::testing::PrintToString(inserted);
    }
  }
}

}  // namespace
}  // namespace filemap::text
