// The portable loops and the SSSE3 ones give the same bytes; the public functions use
// whichever the processor allows, so on a machine with SSSE3 the portable ones are reached
// only here. Elsewhere than x86 the portable loops are the only ones, and every test runs them.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/text/text_test_support.h"
#include "text/codec.h"
#include "text/detail/case_conversion.h"
#include "text/detail/ssse3_build.h"
#include "text/detail/windows1251_loops.h"
#if FILEMAP_TEXT_SSSE3
#include "text/detail/windows1251_ssse3.h"
#endif

namespace filemap::text::windows1251 {
namespace {

#if FILEMAP_TEXT_SSSE3

std::string decoded_with(void (*append)(std::string&, std::string_view), const std::string& b) {
  std::string text;
  append(text, b);
  return text;
}

std::string converted_with(void (*convert)(unsigned char*, std::size_t, Case), std::string s,
                           Case to) {
  convert(reinterpret_cast<unsigned char*>(s.data()), s.size(), to);
  return s;
}

#endif

TEST(Windows1251Kernels, PortableAndSsse3Agree) {
#if !FILEMAP_TEXT_SSSE3
  GTEST_SKIP() << "built without the SSSE3 kernels (not x86)";
#else
  if (!has_ssse3()) {
    GTEST_SKIP() << "this processor has no SSSE3";
  }
  std::mt19937 rng(31337);
  for (int round = 0; round < 6000; ++round) {
    const std::string bytes =
        round % 3 == 0 ? testing::random_bytes(rng, 300) : testing::random_russian_bytes(rng, 300);
    const std::string text = decoded_with(append_decoded_portable, bytes);
    ASSERT_EQ(decoded_with(append_decoded_ssse3, bytes), text);
    ASSERT_EQ(encode_portable(text), bytes);
    ASSERT_EQ(encode_ssse3(text), bytes);
    for (Case to : {Case::kUpper, Case::kLower}) {
      ASSERT_EQ(converted_with(convert_case_ssse3, bytes, to),
                converted_with(convert_case_portable, bytes, to));
    }
    // Characters the code page lacks, amid Russian text.
    const std::string foreign = testing::random_russian_utf8(rng, 100);
    ASSERT_EQ(encode_ssse3(foreign), encode_portable(foreign));
  }
#endif
}

}  // namespace
}  // namespace filemap::text::windows1251
