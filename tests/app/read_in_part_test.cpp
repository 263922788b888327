// A long text read in two parts, the first at once and the rest afterwards, from a real file's
// mapping: the parts join into exactly the text map and read gives in one go, and the cut
// between them splits no character and no CRLF.

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "app/document_sink.h"
#include "app/read_in_part.h"
#include "mapping/mapped_file.h"
#include "tests/support/temp_folder.h"

namespace filemap::app {
namespace {

using filemap::testing::TempFolder;
using text::Encoding;

// Each case builds its text as a multiple of this size plus or minus a few bytes, which puts the
// interesting byte exactly at, before or after the cut.
constexpr std::size_t kPart = 64 << 10;

// Whole rows are added until the size is reached, then the surplus is cut off, so the last row may
// be broken and lack its line feed. For 100 bytes, rows 0 to 15 come to 102 and the text ends in
// "row 1".
std::string ascii(std::size_t size) {
  std::string text;
  for (int i = 0; text.size() < size; ++i) {
    text += "row " + std::to_string(i) + "\n";
  }
  text.resize(size);
  return text;
}

// `first_size` doubles as the offset from which the rest is read. `text_size` is less than the
// file's size where a zero byte ends the text.
struct Case {
  const char* name;
  std::string file;
  bool whole;
  std::size_t first_size;
  Encoding first_encoding;
  Encoding encoding;  // of the whole text
  std::size_t text_size;
};

class ReadInPart : public ::testing::Test {
 protected:
  // In the first test this follows the loop's own `close_all`, so closing an already closed state
  // has to be harmless.
  void TearDown() override { close_all(state_); }

  // A function that returns a value cannot use ASSERT macros, so a failure is recorded and an
  // empty view returned. The same file name is used on every call, so the previous mapping must be
  // closed first.
  ViewToRead map(const std::string& bytes) {
    const std::string path = folder_.write("file", bytes);
    EXPECT_TRUE(open_file(state_, path));
    EXPECT_EQ(create_mapping(state_).outcome, CreateMappingOutcome::kCreated);
    const std::optional<ViewToRead> read = map_view_to_read(state_);
    EXPECT_TRUE(read);
    return read.value_or(ViewToRead{});
  }

  TempFolder folder_;
  MappedFileState state_;
};

TEST_F(ReadInPart, ThePartsJoinIntoTheTextWithTheCutOnACharacterAndALineBreak) {
  const std::string zhe = "\xD0\xB6";
  // After kPart - 1 bytes of ASCII, the first byte of this pair is the last one inside the part
  // and the second falls outside, so the cut moves back from 65536 to 65535.
  const Case cases[] = {
      {"ascii", ascii(3 * kPart), false, kPart, Encoding::kUtf8, Encoding::kUtf8, 3 * kPart},
      {"long, copied by several threads", ascii(300 * kPart), false, kPart, Encoding::kUtf8,
       Encoding::kUtf8, 300 * kPart},
      {"a UTF-8 character across the cut", ascii(kPart - 1) + zhe + ascii(kPart), false, kPart - 1,
       Encoding::kUtf8, Encoding::kUtf8, 2 * kPart + 1},
      {"a CRLF across the cut", ascii(kPart - 1) + "\r\n" + ascii(kPart), false, kPart - 1,
       Encoding::kUtf8, Encoding::kUtf8, 2 * kPart + 1},
      {"windows-1251 in the first part", "\xE6" + ascii(2 * kPart), false, kPart,
       Encoding::kWindows1251, Encoding::kWindows1251, 2 * kPart + 1},
      {"windows-1251 only in the rest", ascii(2 * kPart) + "\xE6" + ascii(10), false, kPart,
       Encoding::kUtf8, Encoding::kWindows1251, 2 * kPart + 11},
      {"a zero byte in the rest", ascii(2 * kPart) + '\0' + ascii(kPart), false, kPart,
       Encoding::kUtf8, Encoding::kUtf8, 2 * kPart},
      {"a zero byte in the first part", ascii(100) + '\0' + ascii(2 * kPart), true, 100,
       Encoding::kUtf8, Encoding::kUtf8, 100},
      {"shorter than the part", ascii(kPart - 5), true, kPart - 5, Encoding::kUtf8, Encoding::kUtf8,
       kPart - 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ViewToRead read = map(c.file);
    FirstPart first = read_first_part(read, kPart);
    EXPECT_EQ(first.whole, c.whole);
    EXPECT_EQ(first.text.size_bytes(), c.first_size);
    EXPECT_EQ(first.text.encoding(), c.first_encoding);
    document::Document text = std::move(first.text);
    if (!first.whole) {
      std::atomic<bool> stop{false};
      std::optional<std::size_t> fault_at;
      document::Document rest = read_rest(read, c.first_size, stop, fault_at);
      EXPECT_FALSE(fault_at);
      // Bytes in the rest can overturn the first part's encoding: with \xE6 after 2 * kPart of
      // ASCII, the first part says UTF-8 while the rest, and the joined text, must say
      // windows-1251.
      EXPECT_EQ(rest.encoding(), c.encoding);
      text.append(std::move(rest));
    }
    EXPECT_EQ(text.encoding(), c.encoding);
    EXPECT_EQ(text.text(0, text.size_bytes()), c.file.substr(0, c.text_size));
    close_all(state_);
  }
}

// The flag is set before the call, so the outcome doesn't depend on timing: a stopped read must
// throw and not return a shortened text.
TEST_F(ReadInPart, TheRestStopsWhenAskedTo) {
  const ViewToRead read = map(ascii(std::size_t{8} << 20));
  const std::atomic<bool> stop{true};
  std::optional<std::size_t> fault_at;
  EXPECT_THROW((void)read_rest(read, kPart, stop, fault_at), Stopped);
}

}  // namespace
}  // namespace filemap::app
