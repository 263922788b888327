/*
 * Checks what save_text does to the file and to the state that later reads rely on. A save
 * overwrites from the start of the file and never cuts it, so a shorter text leaves the old tail.
 * FileSize stays as measured at open, and map_and_read stops there even after the file has grown.
 */
#include <sys/mman.h>
#include <unistd.h>

#include "mapped_file_test.h"
#include "whole_strings.h"

namespace filemap::testing {
namespace {

using SaveTest = MappedFileTest;

TEST_F(SaveTest, WithoutAUsableFileReachesNothing) {
  struct Case {
    const char* what;
    void (*prepare)(MappedFileState&, const std::string& path);
  };
  // Each case leaves the state without an open file by another route; the file at `path` must stay
  // as it was in all of them.
  const Case cases[] = {
      {"before any open", [](MappedFileState&, const std::string&) {}},
      {"after a failed open",
       [](MappedFileState& s, const std::string&) { ASSERT_FALSE(open_file(s, "").has_value()); }},
      {"after close all",
       [](MappedFileState& s, const std::string& path) {
         ASSERT_TRUE(open_file(s, path).has_value());
         close_all(s);
       }},
  };
  const std::string path = folder.write("file", "untouched");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MappedFileState s;
    c.prepare(s, path);

    EXPECT_EQ(save_text(s, "new text"), SaveOutcome::kNoFile);

    EXPECT_EQ(read_file(path), "untouched");
  }
}

TEST_F(SaveTest, WrittenBytesComeBackThroughANewView) {
  const std::string text = all_nonzero_bytes() + "\r\n\r\n";
  // The file starts at the length of the text, 255 + 4 = 259 bytes, because a shorter one would
  // limit what map_and_read gives back.
  const std::string path = open_mapped(std::string(text.size(), 'x'));

  EXPECT_EQ(save_text(state, text), SaveOutcome::kWritten);

  EXPECT_EQ(read_file(path), text);
  EXPECT_EQ(map_and_read(state), text);
}

TEST_F(SaveTest, ShorterTextLeavesTheRestOfTheFile) {
  const std::string path = open_mapped("0123456789");

  EXPECT_EQ(save_text(state, "ab"), SaveOutcome::kWritten);

  EXPECT_EQ(read_file(path), "ab23456789");
  EXPECT_EQ(state.FileSize, 10u);
  EXPECT_EQ(map_and_read(state), "ab23456789");
}

TEST_F(SaveTest, LongerTextGrowsTheFileButNotTheLengthRead) {
  const std::string path = open_mapped("abc");

  EXPECT_EQ(save_text(state, "ABCDEF"), SaveOutcome::kWritten);

  EXPECT_EQ(read_file(path), "ABCDEF");
  EXPECT_EQ(state.FileSize, 3u);
  EXPECT_EQ(map_and_read(state), "ABC");
  // The state is about to take a new mapping, so this copy is what still reaches the first
  // descriptor and view, released by hand at the end.
  const MappedFileState first = state;
  ASSERT_EQ(create_mapping(state).outcome, CreateMappingOutcome::kCreated);
  // The new mapping covers the 6 bytes now in the file, while FileSize is still 3.
  EXPECT_EQ(state.map_length, 6u);
  EXPECT_EQ(map_and_read(state), "ABC") << "the length measured at open still limits the text";
  munmap(const_cast<char*>(first.MapView), first.view_length);
  close(first.MapHandle);
}

TEST_F(SaveTest, EmptyTextWritesNothingButMovesToTheStart) {
  const std::string path = open_mapped("content");

  EXPECT_EQ(save_text(state, ""), SaveOutcome::kWritten);

  EXPECT_EQ(read_file(path), "content");
  // A seek of 0 from the current position only asks where it is.
  EXPECT_EQ(lseek(state.FileHandle, 0, SEEK_CUR), 0);
}

TEST_F(SaveTest, DeviceWithNoSpaceIsReportedAsFailed) {
  // /dev/full opens normally, but writes to it fail with ENOSPC.
  ASSERT_TRUE(open_file(state, "/dev/full").has_value());

  EXPECT_EQ(save_text(state, "text"), SaveOutcome::kFailed);
}

}  // namespace
}  // namespace filemap::testing
