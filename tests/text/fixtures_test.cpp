/*
 * Checks with files on disk that decoding picks the expected encoding, keeps the line ends and
 * encodes back to the same bytes. Files are read in binary from the TEXT_FIXTURES directory. One
 * test walks the table of files; the other two compare the windows-1251 file with the UTF-8 one,
 * as decoded and after case conversion.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "text/codec.h"
#include "text/detail/byte_forms.h"

namespace filemap::text {
namespace {

// A failed open is recorded but does not stop the test here; the result is then an empty string,
// which the table test refuses before decoding.
std::string read_fixture(const std::string& name) {
  std::ifstream in(std::string(TEXT_FIXTURES) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Works on either encoding, since CR and LF are the same single bytes in both: "a\r\nb\n" gives CR
// LF LF.
std::string line_ends_of(const std::string& s) {
  std::string ends;
  for (char c : s) {
    if (c == '\r' || c == '\n') {
      ends += c;
    }
  }
  return ends;
}

struct Fixture {
  const char* file;
  Encoding encoding;
};

constexpr Fixture kFixtures[] = {
    {"windows1251_line_ends.txt", Encoding::kWindows1251},
    {"utf8_line_ends.txt", Encoding::kUtf8},
    {"lone_0x98.bin", Encoding::kWindows1251},
    {"invalid_utf8.txt", Encoding::kWindows1251},
    {"ascii_controls.txt", Encoding::kUtf8},
    {"utf8_edges.txt", Encoding::kUtf8},
    {"not_utf8_forms.bin", Encoding::kWindows1251},
    {"all_bytes.bin", Encoding::kWindows1251},
};

TEST(Fixtures, DecodeInTheirEncodingAndSaveBackByteForByte) {
  for (const Fixture& f : kFixtures) {
    const std::string bytes = read_fixture(f.file);
    ASSERT_FALSE(bytes.empty()) << f.file;
    const Decoded decoded = decode(bytes);
    EXPECT_EQ(decoded.encoding, f.encoding) << f.file;
    EXPECT_EQ(line_ends_of(decoded.utf8), line_ends_of(bytes)) << f.file;
    EXPECT_EQ(encode(decoded.utf8, decoded.encoding), bytes) << f.file;
  }
}

// The same letters in both files: the memo shows one text whichever encoding the file has.
TEST(Fixtures, SameTextInBothEncodings) {
  const Decoded windows1251 = decode(read_fixture("windows1251_line_ends.txt"));
  const Decoded utf8 = decode(read_fixture("utf8_line_ends.txt"));
  EXPECT_EQ(windows1251.utf8, utf8.utf8);
}

TEST(Fixtures, UpperCaseOfTheWindows1251FileMatchesTheUtf8File) {
  std::string windows1251 = read_fixture("windows1251_line_ends.txt");
  std::string utf8 = read_fixture("utf8_line_ends.txt");
  to_upper(windows1251, Encoding::kWindows1251);
  to_upper(utf8, Encoding::kUtf8);
  // Only the windows-1251 side needs decoding, after its bytes were converted; the other is UTF-8
  // already.
  EXPECT_EQ(decode(windows1251).utf8, utf8);
}

}  // namespace
}  // namespace filemap::text
