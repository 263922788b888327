/*
 * Checks that decode takes a text for UTF-8 exactly when GLib's validator accepts it, and for
 * windows-1251 otherwise. Inputs come from three sources: hand-picked edge sequences set at many
 * offsets, valid text damaged by one byte, and random bytes. Each goes through expected_for, which
 * turns GLib's answer into an encoding to compare. The generators have fixed seeds, so a failing
 * input comes back on the next run.
 */
#include <glib.h>
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/text/text_test_support.h"
#include "text/codec.h"
#include "text/detail/byte_forms.h"

namespace filemap::text {
namespace {

// Given an explicit length, g_utf8_validate also rejects a zero byte, so the inputs in these tests
// are built without one.
bool glib_accepts(const std::string& s) {
  return g_utf8_validate(s.data(), static_cast<gssize>(s.size()), nullptr);
}

Encoding expected_for(const std::string& s) {
  return glib_accepts(s) ? Encoding::kUtf8 : Encoding::kWindows1251;
}

struct Edge {
  const char* name;
  const char* bytes;
  // Checked against GLib as well, so a wrong entry in the table stops the test instead of blaming
  // decode.
  bool valid;
};

constexpr Edge kEdges[] = {
    {"ASCII", "a", true},
    {"two bytes", "\xD0\x96", true},
    {"lowest two-byte lead", "\xC2\x80", true},
    {"overlong two bytes", "\xC1\xBF", false},
    {"overlong NUL", "\xC0\x80", false},
    {"three bytes", "\xE2\x82\xAC", true},
    {"overlong three bytes", "\xE0\x9F\xBF", false},
    {"lowest three bytes", "\xE0\xA0\x80", true},
    {"first surrogate", "\xED\xA0\x80", false},
    {"last surrogate", "\xED\xBF\xBF", false},
    {"below the surrogates", "\xED\x9F\xBF", true},
    {"U+FFFE", "\xEF\xBF\xBE", true},
    {"U+FFFF", "\xEF\xBF\xBF", true},
    {"U+FDD0", "\xEF\xB7\x90", true},
    {"four bytes", "\xF0\x9F\x98\x80", true},
    {"overlong four bytes", "\xF0\x8F\xBF\xBF", false},
    {"U+10FFFF", "\xF4\x8F\xBF\xBF", true},
    {"above U+10FFFF", "\xF4\x90\x80\x80", false},
    {"F5 lead", "\xF5\x80\x80\x80", false},
    {"FF", "\xFF", false},
    {"lone continuation", "\x80", false},
    {"truncated two bytes", "\xD0", false},
    {"truncated three bytes", "\xE2\x82", false},
    {"truncated four bytes", "\xF0\x9F\x98", false},
    {"lead then ASCII",
     "\xD0"
     "a",
     false},
    {"two continuations", "\xD0\x96\x96", false},
};

// Each edge at every position of two blocks, amid ASCII and amid Cyrillic, so that it meets
// both the wide path and the byte-by-byte path and straddles a block boundary.
TEST(Validation, EdgesAgreeWithGlibAtEveryOffset) {
  for (const Edge& edge : kEdges) {
    for (const std::string filler : {"x", "\xD0\xB6"}) {
      for (std::size_t before = 0; before < 34; ++before) {
        std::string s;
        // The two-byte filler overshoots an odd target: for 3 it stops at 4 bytes, so that filler
        // gives even offsets only.
        while (s.size() < before) {
          s += filler;
        }
        s += edge.bytes;
        // Both fillers begin with a byte that is not a continuation, so what follows can't
        // complete a truncated edge and make it valid.
        for (int k = 0; k < 20; ++k) {
          s += filler;
        }
        ASSERT_EQ(glib_accepts(s), edge.valid) << edge.name;
        EXPECT_EQ(decode(s).encoding, expected_for(s)) << edge.name << " after " << before;
      }
    }
  }
}

// Valid text with one byte changed, dropped or added, judged as GLib judges it.
TEST(Validation, DamagedTextAgreesWithGlib) {
  std::mt19937 rng(20240501);
  int valid = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string s = testing::random_utf8(rng, 40);
    // An empty string has no position to damage, and size() - 1 would wrap around to a huge upper
    // bound.
    if (!s.empty()) {
      const std::size_t at = std::uniform_int_distribution<std::size_t>(0, s.size() - 1)(rng);
      const char byte = static_cast<char>(std::uniform_int_distribution<int>(1, 255)(rng));
      switch (round % 4) {
        case 0:
          s[at] = byte;
          break;
        case 1:
          s.erase(at, 1);
          break;
        case 2:
          s.insert(at, 1, byte);
          break;
        // A quarter of the rounds stay undamaged, which alone gives 5000 valid texts.
        default:
          break;
      }
    }
    valid += glib_accepts(s);
    ASSERT_EQ(decode(s).encoding, expected_for(s)) << ::testing::PrintToString(s);
  }
  // Both answers were exercised.
  EXPECT_GT(valid, 5000);
  // Passing the lower bound takes some damaged texts that are still valid, such as one ASCII byte
  // replaced by another; this bound requires over 5000 invalid ones.
  EXPECT_LT(valid, 15000);
}

TEST(Validation, RandomBytesAgreeWithGlib) {
  std::mt19937 rng(7);
  for (int round = 0; round < 20000; ++round) {
    const std::string s = testing::random_bytes(rng, 24);
    ASSERT_EQ(decode(s).encoding, expected_for(s)) << ::testing::PrintToString(s);
  }
}

}  // namespace
}  // namespace filemap::text
