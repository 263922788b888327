/*
 * Checks what create_mapping stores in the state after a good open, after an open of something
 * that cannot be mapped, and after a failed open. A failure clears MapHandle, while a skipped call
 * leaves the earlier mapping in place. Neither closes the descriptor that was there before, so
 * tests that replace one keep a copy and close it by hand.
 */
#include <fcntl.h>
#include <unistd.h>

#include "mapped_file_test.h"

namespace filemap::testing {
namespace {

using CreateMappingTest = MappedFileTest;

TEST_F(CreateMappingTest, DuplicatesTheFileDescriptorAndKeepsTheLength) {
  const std::string path = folder.write("file", "0123456789");
  ASSERT_TRUE(open_file(state, path).has_value());

  const CreateMappingResult result = create_mapping(state);

  ASSERT_EQ(result.outcome, CreateMappingOutcome::kCreated);
  EXPECT_EQ(result.handle, state.MapHandle);
  EXPECT_NE(state.MapHandle, state.FileHandle);
  EXPECT_GE(state.MapHandle, 3);
  EXPECT_NE(fcntl(state.MapHandle, F_GETFD) & FD_CLOEXEC, 0);
  EXPECT_EQ(state.map_length, 10u);
  // Duplicated descriptors share one file position, so moving it through MapHandle would show
  // here. The open left it at 10, the end of the ten bytes.
  EXPECT_EQ(lseek(state.FileHandle, 0, SEEK_CUR), 10) << "the file position stays at the end";
}

TEST_F(CreateMappingTest, FailsWithoutAFileToMap) {
  struct Case {
    const char* what;
    const char* name;  // nullptr: no open at all
  };
  const std::string empty = folder.write("empty", "");
  const Case cases[] = {
      {"before any open", nullptr},
      {"empty file", empty.c_str()},
      {"character device", "/dev/null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MappedFileState s;
    if (c.name != nullptr) {
      ASSERT_TRUE(open_file(s, c.name).has_value());
    }

    const CreateMappingResult result = create_mapping(s);

    EXPECT_EQ(result.outcome, CreateMappingOutcome::kFailed);
    EXPECT_EQ(s.MapHandle, kNullHandle);
    close_all(s);
  }
}

TEST_F(CreateMappingTest, FailureReplacesAnEarlierMappingWithoutClosingIt) {
  open_mapped("text");
  const MappedFileState first = state;
  ASSERT_TRUE(open_file(state, folder.write("empty", "")).has_value());

  EXPECT_EQ(create_mapping(state).outcome, CreateMappingOutcome::kFailed);

  // The earlier mapping's descriptor is now known only to the copy in first, out of reach of the
  // teardown.
  EXPECT_EQ(state.MapHandle, kNullHandle);
  EXPECT_TRUE(is_open_descriptor(first.MapHandle));
  close(first.MapHandle);
  close(first.FileHandle);
}

TEST_F(CreateMappingTest, IsSkippedAfterAFailedOpen) {
  open_mapped("text");
  const Handle first_file = state.FileHandle;
  // The failed open sets FileHandle to INVALID_HANDLE_VALUE, not to kNullHandle, and
  // create_mapping answers that with kSkipped instead of kFailed.
  ASSERT_FALSE(open_file(state, "").has_value());
  const MappedFileState before = state;

  EXPECT_EQ(create_mapping(state).outcome, CreateMappingOutcome::kSkipped);

  EXPECT_EQ(state.MapHandle, before.MapHandle);
  EXPECT_EQ(state.map_length, before.map_length);
  close(first_file);
}

}  // namespace
}  // namespace filemap::testing
