// Saves on file systems that run out of room or cannot reserve it, and write-back errors that
// only a flush or a close reports.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>

#include "mapped_file_test.h"
#include "tests/support/io_faults.h"
#include "tests/support/small_tmpfs.h"
#include "whole_strings.h"

namespace filemap::testing {
namespace {

using SaveFaultsTest = MappedFileTest;

// The tests put known bytes in a file, open it, arrange for a step of the save or of the close to
// fail, and compare the reported outcome; those about room also read back what is left on disk.
// letters() repeats 26 letters from `first`, so lower-case old content and upper-case new content
// differ at every position.
std::string letters(std::size_t length, char first = 'a') {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) {
    text.push_back(static_cast<char>(first + i % 26));
  }
  return text;
}

// An ASSERT here returns only from this helper, and the calling test goes on. The close is checked
// too, as buffered bytes may reach the file only then.
void write_at(const std::string& path, std::string_view bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
  ASSERT_EQ(std::fclose(file), 0);
}

TEST_F(SaveFaultsTest, AFullDiskFailsTheSaveBeforeAnyByteChanges) {
  const SmallTmpfs disk(64 << 10);
  if (!disk.mounted()) {
    GTEST_SKIP() << "cannot mount a tmpfs here";
  }
  const std::string before = letters(40'000);
  const std::string path = disk.file("file");
  write_at(path, before);
  // Filled only once the file has its 40,000 bytes, which need room of their own.
  disk.fill();
  ASSERT_TRUE(open_file(state, path).has_value());

  EXPECT_EQ(save_text(state, letters(100'000, 'A')), SaveOutcome::kFailed);

  EXPECT_EQ(read_file(path), before);
}

// ramfs has no fallocate; the size limit of the process stops the write part way, for real.
[[noreturn]] void save_where_room_cannot_be_reserved(const std::string& path) {
  // The exit code tells the parent which step went wrong: 10 the open, 11 the limit, 12 an outcome
  // other than kPartlyWritten.
  MappedFileState s;
  if (!open_file(s, path)) {
    _exit(10);
  }
  // The default action of SIGXFSZ ends the process; ignored, the write past the limit fails with
  // EFBIG instead.
  signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{50'000, 50'000};
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
    _exit(11);
  }
  _exit(save_text(s, letters(100'000, 'A')) == SaveOutcome::kPartlyWritten ? 0 : 12);
}

TEST_F(SaveFaultsTest, WithoutAReservationAWriteThatStopsSaysTheFileMayBePartlyOverwritten) {
  const SmallTmpfs disk(0, "ramfs");
  if (!disk.mounted()) {
    GTEST_SKIP() << "cannot mount a ramfs here";
  }
  const std::string path = disk.file("file");
  write_at(path, letters(40'000));

  // Runs in a child process, so the limit and the ignored signal do not reach the other tests.
  EXPECT_EXIT(save_where_room_cannot_be_reserved(path), ::testing::ExitedWithCode(0), "");

  // The 50,000 bytes that fit under the limit replace all 40,000 old ones and add 10,000.
  EXPECT_EQ(read_file(path), letters(100'000, 'A').substr(0, 50'000));
}

TEST_F(SaveFaultsTest, AFailedReservationLeavesTheLengthAsItWas) {
  const SmallTmpfs disk(64 << 10);
  if (!disk.mounted()) {
    GTEST_SKIP() << "cannot mount a tmpfs here";
  }
  const std::string path = disk.file("file");
  write_at(path, "short");
  ASSERT_TRUE(open_file(state, path).has_value());

  // 200,000 bytes cannot fit in 64 << 10 = 65,536, so no filling is needed first.
  EXPECT_EQ(save_text(state, letters(200'000)), SaveOutcome::kFailed);

  struct stat status {};
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_size, 5);
  EXPECT_EQ(read_file(path), "short");
}

TEST_F(SaveFaultsTest, AFlushThatFailsFailsTheSave) {
  open_mapped("old text");
  fail_next_flush(state.FileHandle, EIO);

  EXPECT_EQ(save_text(state, "new text"), SaveOutcome::kFailed);

  // The fault was set for one flush only: the same open file can be saved again after it.
  EXPECT_EQ(save_text(state, "new text"), SaveOutcome::kWritten);
}

// A close fails in all three cases, but it counts as a lost write only when a save came before it;
// without one the outcome stays kClosed.
TEST_F(SaveFaultsTest, ACloseThatFailsAfterASaveReportsTheLostWrite) {
  struct Case {
    const char* what;
    bool save;
    bool fail_mapping_close;
    CloseOutcome outcome;
  };
  const Case cases[] = {
      {"the file's close after a save", true, false, CloseOutcome::kWriteBackFailed},
      {"the mapping's close after a save", true, true, CloseOutcome::kWriteBackFailed},
      {"without a save", false, false, CloseOutcome::kClosed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MappedFileState s;
    ASSERT_TRUE(open_file(s, folder.write("file", "old")).has_value());
    ASSERT_EQ(create_mapping(s).outcome, CreateMappingOutcome::kCreated);
    if (c.save) {
      ASSERT_EQ(save_text(s, "new"), SaveOutcome::kWritten);
    }
    // Keeps the descriptor numbers, so the checks below do not depend on what close_all leaves in
    // s. Both must be closed even when one close reports an error.
    const MappedFileState open = s;
    fail_next_close(c.fail_mapping_close ? s.MapHandle : s.FileHandle, EIO);

    EXPECT_EQ(close_all(s), c.outcome);

    EXPECT_FALSE(is_open_descriptor(open.FileHandle));
    EXPECT_FALSE(is_open_descriptor(open.MapHandle));
  }
}

}  // namespace
}  // namespace filemap::testing
