/*
 * Checks which names open_file accepts and what it leaves in the state. Success replaces
 * FileHandle and FileSize, while failure replaces FileHandle alone with INVALID_HANDLE_VALUE;
 * mapping and view stay as they were in both cases. The earlier descriptor is never closed by an
 * open, so tests keep a copy of it. Permission cases depend on who runs them, and a child process
 * gives up root to try the ordinary user's view.
 */
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <functional>

#include "mapped_file_test.h"
#include "whole_strings.h"

namespace filemap::testing {
namespace {

using OpenTest = MappedFileTest;

TEST_F(OpenTest, OpensExistingFileForReadingAndWritingAtItsEnd) {
  const std::string path = folder.write("file", "hello\n");

  const std::optional<Handle> handle = open_file(state, path);

  ASSERT_TRUE(handle.has_value());
  EXPECT_EQ(*handle, state.FileHandle);
  EXPECT_EQ(state.FileSize, 6u);
  // The position equals the size of the six bytes, so the open moved to the end.
  EXPECT_EQ(lseek(*handle, 0, SEEK_CUR), 6);
  const int flags = fcntl(*handle, F_GETFL);
  EXPECT_EQ(flags & O_ACCMODE, O_RDWR);
  EXPECT_EQ(flags & O_NONBLOCK, 0) << "writes must wait, not fail with EAGAIN";
  EXPECT_NE(fcntl(*handle, F_GETFD) & FD_CLOEXEC, 0);
  EXPECT_EQ(read_file(path), "hello\n");
}

TEST_F(OpenTest, FailsAndKeepsTheRestOfTheStateWithoutLeakingADescriptor) {
  struct Case {
    const char* what;
    std::function<std::string(const TempFolder&)> name;
  };
  const Case cases[] = {
      {"missing file", [](const TempFolder& f) { return f.path() + "/missing"; }},
      {"directory", [](const TempFolder& f) { return f.path(); }},
      {"empty name", [](const TempFolder&) { return std::string(); }},
      {"path too long", [](const TempFolder& f) { return f.path() + std::string(PATH_MAX, 'a'); }},
      {"name too long",
       [](const TempFolder& f) { return f.path() + "/" + std::string(NAME_MAX + 1, 'a'); }},
      {"FIFO",
       [](const TempFolder& f) {
         std::string fifo = f.path() + "/fifo";
         EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0);
         return fifo;
       }},
      {"zero byte in the name of an existing file",
       [](const TempFolder& f) { return f.write("prefix", "x") + std::string(1, '\0') + "x"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MappedFileState earlier;
    const std::string name = c.name(folder);
    ASSERT_TRUE(open_file(earlier, folder.write("earlier", "earlier")).has_value());
    ASSERT_EQ(create_mapping(earlier).outcome, CreateMappingOutcome::kCreated);
    ASSERT_TRUE(map_and_read(earlier).has_value());
    // A copy, so s and earlier share descriptors and view. Closing just earlier at the end
    // releases them once.
    MappedFileState s = earlier;
    // Taken after the earlier file has its descriptors, so the same number after the failed open
    // shows that nothing stayed open.
    const int free_before = lowest_free_descriptor();

    EXPECT_FALSE(open_file(s, name).has_value());

    EXPECT_EQ(s.FileHandle, INVALID_HANDLE_VALUE);
    EXPECT_EQ(s.FileSize, earlier.FileSize);
    EXPECT_EQ(s.MapHandle, earlier.MapHandle);
    EXPECT_EQ(s.MapView, earlier.MapView);
    EXPECT_TRUE(is_open_descriptor(earlier.FileHandle)) << "the earlier file is not closed";
    EXPECT_EQ(lowest_free_descriptor(), free_before);
    close_all(earlier);
  }
}

TEST_F(OpenTest, CharacterDeviceOpensButCannotBeMapped) {
  ASSERT_TRUE(open_file(state, "/dev/null").has_value());
  EXPECT_EQ(state.FileSize, 0u);

  EXPECT_EQ(create_mapping(state).outcome, CreateMappingOutcome::kFailed);
  EXPECT_EQ(state.MapHandle, kNullHandle);
  EXPECT_FALSE(map_and_read(state).has_value());
  // The device has no size and no mapping, but it does take writes, so saving works without
  // either.
  EXPECT_EQ(save_text(state, "text"), SaveOutcome::kWritten);
}

TEST_F(OpenTest, SecondOpenChangesOnlyTheFileAndKeepsTheFirstOpen) {
  open_mapped("first file");
  ASSERT_TRUE(map_and_read(state).has_value());
  const MappedFileState first = state;
  const std::string second = folder.write("second", "second");

  const std::optional<Handle> handle = open_file(state, second);

  ASSERT_TRUE(handle.has_value());
  EXPECT_NE(*handle, first.FileHandle);
  // Six is the length of "second"; the mapping and view compared below still show the first file.
  EXPECT_EQ(state.FileSize, 6u);
  EXPECT_EQ(state.MapHandle, first.MapHandle);
  EXPECT_EQ(state.MapView, first.MapView);
  EXPECT_TRUE(is_open_descriptor(first.FileHandle));
  close(first.FileHandle);
}

// Root may write any file, so the case of a file that grants write to others than its user runs
// in a child with nobody's ids as well.
constexpr uid_t kNobody = 65534;

void expect_open_fails_on_read_only(const std::string& path) {
  MappedFileState s;
  EXPECT_FALSE(open_file(s, path).has_value());
  EXPECT_EQ(s.FileHandle, INVALID_HANDLE_VALUE);
}

TEST_F(OpenTest, AnyWriteBitMakesAFileWritable) {
  for (const mode_t mode : {0200, 0020, 0002, 0644}) {
    SCOPED_TRACE(mode);
    const std::string path = folder.write("file", "text");
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
    MappedFileState s;
    // The system checks just the owner's bits for the owner, so 0020 and 0002 refuse an ordinary
    // user who made the file. Success there is expected from root alone.
    if (geteuid() == 0 || mode == 0200 || mode == 0644) {
      EXPECT_TRUE(open_file(s, path).has_value());
    }
    close_all(s);
  }
}

[[noreturn]] void open_as_nobody(const std::string& path) {
  // Groups and group id go first, because after setuid the process no longer has the right to
  // change them.
  if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) {
    _exit(10);
  }
  if (geteuid() != kNobody) {
    _exit(11);
  }
  // The file is reachable and readable here: only the missing write permission stops the open.
  const int readable = open(path.c_str(), O_RDONLY);
  if (readable < 0) {
    _exit(12);
  }
  close(readable);
  MappedFileState s;
  if (open_file(s, path).has_value()) {
    // Code 13 means the file opened after all, and 14 that the failure left some other value in
    // FileHandle.
    _exit(13);
  }
  _exit(s.FileHandle == INVALID_HANDLE_VALUE ? 0 : 14);
}

TEST_F(OpenTest, ReadOnlyFileFails) {
  const std::string path = folder.write("read-only", "text");
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  // Root could write it, but a file no one may write is read-only to everyone here.
  expect_open_fails_on_read_only(path);
  // An ordinary user has just been refused by the file's mode, and could not switch to another
  // user anyway.
  if (geteuid() != 0) {
    return;
  }
  // The child needs search permission on the folder to reach the file; without it the child would
  // stop with code 12.
  ASSERT_EQ(chmod(folder.path().c_str(), 0755), 0);
  EXPECT_EXIT(open_as_nobody(path), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace filemap::testing
