/*
 * Exercises close_all by copying the state first and then probing the copied descriptor numbers
 * and view address, because the call itself wipes them from the state. The tests follow a state
 * from open file, mapping and view back to its start values, then call close_all or other
 * operations on it again. A file that a later open has pushed out of the state is no longer
 * reached by close_all, so the test closes that one itself. The last test runs in a child process,
 * where descriptors 0 to 2 can be replaced without harming the test runner.
 */
#include <fcntl.h>
#include <unistd.h>

#include "mapped_file_test.h"
#include "whole_strings.h"

namespace filemap::testing {
namespace {

using CloseAllTest = MappedFileTest;

void expect_start_values(const MappedFileState& s) {
  EXPECT_EQ(s.FileSize, 0u);
  EXPECT_EQ(s.FileHandle, kNullHandle);
  EXPECT_EQ(s.MapHandle, kNullHandle);
  EXPECT_EQ(s.MapView, nullptr);
  EXPECT_EQ(s.map_length, 0u);
  EXPECT_EQ(s.view_length, 0u);
}

TEST_F(CloseAllTest, ReleasesViewMappingAndFileAndReturnsToTheStart) {
  open_mapped("text");
  ASSERT_TRUE(map_and_read(state).has_value());
  const MappedFileState open = state;

  close_all(state);

  EXPECT_FALSE(is_mapped(open.MapView, open.view_length));
  EXPECT_FALSE(is_open_descriptor(open.MapHandle));
  EXPECT_FALSE(is_open_descriptor(open.FileHandle));
  expect_start_values(state);
}

TEST_F(CloseAllTest, SecondCloseAllLeavesReusedDescriptorsAlone) {
  open_mapped("text");
  ASSERT_TRUE(map_and_read(state).has_value());
  const MappedFileState open = state;
  // Opened while the file and the mapping still hold their numbers, so this one differs from both.
  // Opened after close_all it could get one of the freed numbers, and dup3 fails when source and
  // target are equal.
  const int other = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  close_all(state);
  // The freed numbers now belong to someone else.
  ASSERT_EQ(dup3(other, open.FileHandle, O_CLOEXEC), open.FileHandle);
  ASSERT_EQ(dup3(other, open.MapHandle, O_CLOEXEC), open.MapHandle);

  close_all(state);

  EXPECT_TRUE(is_open_descriptor(open.FileHandle));
  EXPECT_TRUE(is_open_descriptor(open.MapHandle));
  // The state forgot these numbers in the first close_all, so the fixture's teardown does not
  // close them.
  close(open.FileHandle);
  close(open.MapHandle);
  close(other);
}

TEST_F(CloseAllTest, OperationsAfterwardsFindNoFile) {
  open_mapped("text");
  ASSERT_TRUE(map_and_read(state).has_value());
  close_all(state);

  EXPECT_EQ(create_mapping(state).outcome, CreateMappingOutcome::kFailed);
  EXPECT_FALSE(map_and_read(state).has_value());
  EXPECT_EQ(save_text(state, "text"), SaveOutcome::kNoFile);
  expect_start_values(state);
}

TEST_F(CloseAllTest, ReleasesOnlyTheLatestFile) {
  open_mapped("first");
  const MappedFileState first = state;
  ASSERT_TRUE(open_file(state, folder.write("second", "second")).has_value());
  // The second open replaced FileHandle but left MapHandle, so the state now mixes the second file
  // with the first file's mapping.
  const Handle second = state.FileHandle;

  close_all(state);

  EXPECT_FALSE(is_open_descriptor(second));
  EXPECT_FALSE(is_open_descriptor(first.MapHandle)) << "still the latest mapping";
  EXPECT_TRUE(is_open_descriptor(first.FileHandle));
  close(first.FileHandle);
}

// The standard descriptors are pointed at files of their own in a child, so that an operation
// reaching one of them through a start value would show in that file.
[[noreturn]] void save_and_close_all_before_any_open(const std::string (&paths)[3]) {
  for (int fd = 0; fd < 3; ++fd) {
    const int file = ::open(paths[fd].c_str(), O_RDWR);
    // Exit codes tell the parent which step failed: 10 for this setup, 11 for a save that found a
    // file, and 12 to 14 for standard descriptor 0 to 2 found closed.
    if (file < 0 || dup2(file, fd) != fd) {
      _exit(10);
    }
    close(file);
  }
  MappedFileState s;
  if (save_text(s, "written") != SaveOutcome::kNoFile) {
    _exit(11);
  }
  close_all(s);
  for (int fd = 0; fd < 3; ++fd) {
    if (!is_open_descriptor(fd)) {
      _exit(12 + fd);
    }
  }
  _exit(0);
}

TEST_F(CloseAllTest, StartValuesReachNoStandardDescriptor) {
  const std::string paths[3] = {folder.write("in", "stdin"), folder.write("out", "stdout"),
                                folder.write("err", "stderr")};

  EXPECT_EXIT(save_and_close_all_before_any_open(paths), ::testing::ExitedWithCode(0), "");

  // The files were opened without truncation, so their first contents survive unless something
  // writes to them.
  EXPECT_EQ(read_file(paths[0]), "stdin");
  EXPECT_EQ(read_file(paths[1]), "stdout");
  EXPECT_EQ(read_file(paths[2]), "stderr");
}

}  // namespace
}  // namespace filemap::testing
