/*
 * Drives a file through open_file, create_mapping and map_and_read, and compares the text that
 * comes back with the file's bytes up to the first zero byte. Each step leaves its result in the
 * shared state, and a step that is left out leaves the values of an earlier file there, which
 * several tests do on purpose. Other tests change the file under the mapping, limit the text's
 * length or the sink's blocks, or use sparse files and a full disk. A new view replaces MapView
 * without unmapping the old one, so tests that read twice unmap the first view themselves.
 */
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <new>
#include <vector>

#include <fstream>

#include "mapped_file_test.h"
#include "tests/support/small_tmpfs.h"
#include "whole_strings.h"

namespace filemap::testing {
namespace {

using MapAndReadTest = MappedFileTest;
using namespace std::string_literals;

TEST_F(MapAndReadTest, GivesBackEveryNonZeroByteAndLineEndExactly) {
  // Line ends of each kind, also mixed and doubled, must come back without being translated.
  const std::string cases[] = {all_nonzero_bytes(), "\r\n", "\r", "\n", "a\r\nb\rc\nd\n\n"};
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(::testing::PrintToString(bytes));
    MappedFileState s;
    ASSERT_TRUE(open_file(s, folder.write("file", bytes)).has_value());
    ASSERT_EQ(create_mapping(s).outcome, CreateMappingOutcome::kCreated);

    EXPECT_EQ(map_and_read(s), bytes);
    close_all(s);
  }
}

TEST_F(MapAndReadTest, ZeroByteEndsTheText) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  // The s suffix keeps the bytes after a zero byte in the string; a plain literal would stop at
  // the first one.
  const Case cases[] = {
      {"abc\0def"s, "abc"},
      {"\0abc"s, ""},
      {"abc\0"s, "abc"},
      {"a\0\0b"s, "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    MappedFileState s;
    ASSERT_TRUE(open_file(s, folder.write("file", c.bytes)).has_value());
    ASSERT_EQ(create_mapping(s).outcome, CreateMappingOutcome::kCreated);

    EXPECT_EQ(map_and_read(s), c.text);
    close_all(s);
  }
}

// Copied in runs by several threads at once, the text still ends at the first zero byte,
// whichever run it falls in.
TEST_F(MapAndReadTest, ZeroByteEndsTheTextCopiedInRuns) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  std::string bytes(3 * kMiB, 'z');
  for (std::size_t i = 0; i < bytes.size(); i += 4099) {
    // Letters scattered through the filler make a misplaced run visible, as a text of one repeated
    // letter would look the same. Offsets 0, 4099 and 8198 get a, r and i.
    bytes[i] = static_cast<char>('a' + i % 26);
  }
  // Zero positions cover the first and last byte of the file, both sides of the 1 MiB boundary,
  // and places inside the second and third MiB.
  for (const std::size_t zero :
       {std::size_t{0}, kMiB - 1, kMiB, kMiB + 5, 2 * kMiB + 3, bytes.size() - 1}) {
    SCOPED_TRACE(zero);
    std::string with_zero = bytes;
    with_zero[zero] = '\0';
    MappedFileState s;
    ASSERT_TRUE(open_file(s, folder.write("file", with_zero)).has_value());
    ASSERT_EQ(create_mapping(s).outcome, CreateMappingOutcome::kCreated);

    const std::optional<std::string> text = map_and_read(s, SIZE_MAX, true);

    ASSERT_TRUE(text.has_value());
    EXPECT_TRUE(*text == bytes.substr(0, zero));
    // Stopping at a zero byte still counts as a complete read; bytes after it are not a failure.
    EXPECT_TRUE(s.read_whole);
    close_all(s);
  }
}

TEST_F(MapAndReadTest, KeepsTheViewOfTheWholeMappingMapped) {
  open_mapped("abc\0def"s);

  ASSERT_TRUE(map_and_read(state).has_value());

  ASSERT_NE(state.MapView, nullptr);
  // The view covers the three bytes before the zero, the zero itself and the three after it,
  // although the text is just "abc".
  ASSERT_EQ(state.view_length, 7u);
  EXPECT_EQ(std::string(state.MapView, state.view_length), "abc\0def"s);
}

TEST_F(MapAndReadTest, GivesNothingWithoutAMapping) {
  EXPECT_FALSE(map_and_read(state).has_value());
  EXPECT_EQ(state.MapView, nullptr);

  open_mapped("text");
  ASSERT_TRUE(map_and_read(state).has_value());
  // Keeps the first view's address and length, since the failing calls below clear them from the
  // state without unmapping.
  const MappedFileState first = state;
  ASSERT_TRUE(open_file(state, folder.write("empty", "")).has_value());
  ASSERT_EQ(create_mapping(state).outcome, CreateMappingOutcome::kFailed);

  EXPECT_FALSE(map_and_read(state).has_value());

  EXPECT_EQ(state.MapView, nullptr);
  EXPECT_EQ(state.view_length, 0u);
  EXPECT_TRUE(is_mapped(first.MapView, first.view_length)) << "the earlier view stays mapped";
  munmap(const_cast<char*>(first.MapView), first.view_length);
  close(first.MapHandle);
  close(first.FileHandle);
}

TEST_F(MapAndReadTest, EmptyFileOpenedAfterAnotherFilesMappingGivesEmptyText) {
  open_mapped("text of the first file");
  const Handle first_file = state.FileHandle;
  ASSERT_TRUE(open_file(state, folder.write("empty", "")).has_value());

  // MapHandle and map_length still belong to the first file here, yet its text must not be
  // returned for an empty file.
  EXPECT_EQ(map_and_read(state), "");
  close(first_file);
}

TEST_F(MapAndReadTest, StaysAtTheLengthTheMappingWasMadeWith) {
  const std::string path = open_mapped("0123456789");
  const Handle first_file = state.FileHandle;
  folder.write("file", "0123456789abcdefghij");
  // Opening again raises FileSize to 20, but create_mapping is not called again, so map_length
  // stays at 10 and bounds the read.
  ASSERT_TRUE(open_file(state, path).has_value());
  ASSERT_EQ(state.FileSize, 20u);

  EXPECT_EQ(map_and_read(state), "0123456789");
  close(first_file);
}

TEST_F(MapAndReadTest, TextLongerThanTheLimitThrowsWithTheViewStored) {
  struct Case {
    std::string bytes;
    std::size_t max_text_length;
    std::optional<std::string> text;  // nullopt: std::bad_alloc
  };
  // The limit applies to the text, not to the file: the nine bytes of "abc\0defgh" pass with a
  // limit of 3, while "abcdef" fits 6 and throws at 5. A limit of 0 still allows an empty text.
  const Case cases[] = {
      {"abcdef", 6, "abcdef"},   {"abcdef", 5, std::nullopt}, {"abcdef", 0, std::nullopt},
      {"abc\0defgh"s, 3, "abc"}, {"\0abc"s, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes) + " at most " +
                 std::to_string(c.max_text_length));
    MappedFileState s;
    ASSERT_TRUE(open_file(s, folder.write("file", c.bytes)).has_value());
    ASSERT_EQ(create_mapping(s).outcome, CreateMappingOutcome::kCreated);

    if (c.text) {
      EXPECT_EQ(map_and_read(s, c.max_text_length), c.text);
    } else {
      EXPECT_THROW((void)map_and_read(s, c.max_text_length), std::bad_alloc);
    }
    // The view is in the state even after the throw, so close_all can release it.
    EXPECT_NE(s.MapView, nullptr);
    EXPECT_EQ(s.view_length, c.bytes.size());
    close_all(s);
  }
}

// What another process would do: cut the file short by its name, while this one has it mapped.
class CutShortTest : public MappedFileTest {
 protected:
  void SetUp() override {
    // Three full pages and 100 bytes more, so the file ends inside a fourth page. With pages of
    // 4096 bytes that is 12388 bytes.
    for (std::size_t i = 0; i < 3 * page_size() + 100; ++i) {
      bytes.push_back(static_cast<char>('a' + i % 26));
    }
    path = open_mapped(bytes);
  }

  void cut_to(std::size_t length) { ASSERT_EQ(truncate(path.c_str(), length), 0); }

  [[nodiscard]] std::vector<std::size_t> lengths() const {
    const std::size_t page = page_size();
    // Cuts fall at the start of a page, just before its end and inside it. The offset 904 gives
    // 5000 bytes with pages of 4096.
    return {0, 1, page - 1, page, page + 904, 2 * page, 3 * page - 1};
  }

  std::string bytes;
  std::string path;
};

TEST_F(CutShortTest, AfterTheMappingWasMadeGivesTheBytesThatRemain) {
  for (std::size_t length : lengths()) {
    SCOPED_TRACE(length);
    MappedFileState s;
    ASSERT_TRUE(open_file(s, folder.write("file", bytes)).has_value());
    ASSERT_EQ(create_mapping(s).outcome, CreateMappingOutcome::kCreated);
    cut_to(length);

    // After a cut inside a page the rest of that page reads as zeros, while whole pages past the
    // new end raise SIGBUS. The text must end at the cut either way.
    EXPECT_EQ(map_and_read(s), bytes.substr(0, length));
    EXPECT_TRUE(s.read_whole) << "a cut is the file's new end, not a failed read";
    close_all(s);
  }
}

TEST_F(CutShortTest, AfterAnEarlierViewGivesTheBytesThatRemain) {
  ASSERT_EQ(map_and_read(state), bytes);
  const char* first_view = state.MapView;
  cut_to(page_size() + 904);

  EXPECT_EQ(map_and_read(state), bytes.substr(0, page_size() + 904));
  // Both views have the length of the same mapping, so the second view's length also fits the
  // first.
  munmap(const_cast<char*>(first_view), state.view_length);
}

// The sink decides how much each block holds; the text comes out the same, and the sink is told
// first how long it will be at most.
TEST_F(MapAndReadTest, FillsTheSinkInTheBlocksItOffers) {
  std::string bytes(700'000, 'x');
  for (std::size_t i = 0; i < bytes.size(); i += 997) {
    bytes[i] = static_cast<char>('a' + i % 26);
  }
  // Blocks go from 7 bytes, which takes at least 100,000 of them, to 1 MiB, which is more than the
  // whole text.
  for (const std::size_t block : {std::size_t{7}, std::size_t{4093}, std::size_t{1} << 20}) {
    SCOPED_TRACE(block);
    MappedFileState s;
    // The explicit length of 5 keeps the zero byte and the tail; without it the string would be
    // empty.
    ASSERT_TRUE(open_file(s, folder.write("file", bytes + std::string("\0tail", 5))).has_value());
    ASSERT_EQ(create_mapping(s).outcome, CreateMappingOutcome::kCreated);
    StringSink sink;
    sink.block_limit = block;

    ASSERT_TRUE(map_and_read(s, sink));

    EXPECT_TRUE(sink.text == bytes);
    EXPECT_EQ(sink.expected_calls, 1);
    EXPECT_EQ(sink.expected, bytes.size() + 5) << "room for the file's length";
    close_all(s);
  }
}

TEST_F(MapAndReadTest, RecordsWhatTheTextWasReadFrom) {
  const std::string path = open_mapped("text");

  ASSERT_TRUE(map_and_read(state).has_value());

  // The recorded version must equal that of the file now at the path, which nobody has changed
  // since the read.
  EXPECT_EQ(state.read_from, version_at(path));
  EXPECT_TRUE(state.read_whole);
}

// A page that the file holds but the system cannot give raises SIGBUS, as a bad block does: on
// a full tmpfs, touching a hole needs a page that cannot be had.
TEST_F(MapAndReadTest, APageThatCannotBeReadEndsTheTextAndIsReported) {
  const SmallTmpfs disk(64 << 10);
  if (!disk.mounted()) {
    GTEST_SKIP() << "cannot mount a tmpfs here";
  }
  const std::string first_page(page_size(), 'a');
  const std::string path = disk.file("file");
  std::ofstream(path, std::ios::binary) << first_page;
  // Extends the file by two pages that have no storage behind them. This must come before fill,
  // which uses up the space they would need.
  ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(3 * page_size())), 0);
  disk.fill();
  ASSERT_TRUE(open_file(state, path).has_value());
  ASSERT_EQ(create_mapping(state).outcome, CreateMappingOutcome::kCreated);

  EXPECT_EQ(map_and_read(state), first_page);

  // The returned text looks like that of a shorter file, so read_whole is what tells a failed read
  // from a real end.
  EXPECT_FALSE(state.read_whole);
}

// Room for the whole length is taken only when the text goes on past its first piece: a sparse
// file that starts with a short text needs no copy of its length (the view alone is that long).
[[noreturn]] void read_sparse_text_and_report_peak(const std::string& path, std::uint64_t length) {
  const auto size_kib = [](const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind(field, 0) == 0) {
        // The number parser skips the blanks before the number and stops at the unit after it. A
        // field that is not found gives 0.
        return std::stoull(line.substr(std::string_view(field).size()));
      }
    }
    return 0ULL;
  };
  // A forked child's peak starts at its size.
  const std::uint64_t before = size_kib("VmSize:") << 10;
  MappedFileState s;
  if (!open_file(s, path) || create_mapping(s).outcome != CreateMappingOutcome::kCreated ||
      map_and_read(s) != "abc") {
    _exit(10);
  }
  const std::uint64_t peak = size_kib("VmPeak:") << 10;
  // The view itself adds the file's length to the address space, and 256 MiB are allowed on top.
  // For the 4 GiB file a full copy would add another 4 GiB and exit with 11.
  _exit(peak - before < length + (std::uint64_t{256} << 20) ? 0 : 11);
}

TEST_F(MapAndReadTest, ASparseFileTakesNoRoomForItsLength) {
  constexpr std::uint64_t kLength = std::uint64_t{4} << 30;
  const std::string path = folder.write("sparse", "abc");
  ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(kLength)), 0);

  EXPECT_EXIT(read_sparse_text_and_report_peak(path, kLength), ::testing::ExitedWithCode(0), "");
}

// A sparse file costs no disk; it reads as zeros wherever nothing was written.
TEST_F(MapAndReadTest, SparseFileOfFiveGibibytes) {
  // Five GiB do not fit in 32 bits: a length cut to that width would come out as 1 GiB.
  constexpr std::uint64_t kLength = std::uint64_t{5} << 30;
  const std::string path = folder.write("sparse", "");
  ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(kLength)), 0);

  ASSERT_TRUE(open_file(state, path).has_value());
  EXPECT_EQ(state.FileSize, kLength);
  ASSERT_EQ(create_mapping(state).outcome, CreateMappingOutcome::kCreated);
  EXPECT_EQ(state.map_length, kLength);
  EXPECT_EQ(map_and_read(state), "");
  EXPECT_EQ(state.view_length, kLength);
  // Saved before the second read below puts a new view into the state.
  const char* first_view = state.MapView;

  EXPECT_EQ(save_text(state, "abc"), SaveOutcome::kWritten);
  // The save shows through the mapping made before it, and the untouched zero after "abc" ends the
  // text.
  EXPECT_EQ(map_and_read(state), "abc");
  munmap(const_cast<char*>(first_view), kLength);
  struct stat status {};
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  // Saving a shorter text does not shorten the file.
  EXPECT_EQ(static_cast<std::uint64_t>(status.st_size), kLength);
}

}  // namespace
}  // namespace filemap::testing
