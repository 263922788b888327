// The file is cut short after the length to read was measured: only the guarded reads of the
// view stand between that and a SIGBUS.
#include "mapping/view_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "cut_short_mapping.h"
#include "whole_strings.h"

namespace filemap::testing {
namespace {

std::vector<std::size_t> cut_lengths() {
  const std::size_t page = page_size();
  const std::size_t mib = std::size_t{1} << 20;
  return {0,   1,          page - 1,           page,         page + 904,    2 * page,
          mib, mib + page, mib + mib / 2 + 10, 2 * mib + 77, 3 * mib - page};
}

constexpr std::size_t kFileLength = std::size_t{3} << 20;

// A fault ends the text at its page, block by block or in runs copied by several threads at once
// (whichever run it falls in).
void expect_text_ends_where_the_file_was_cut(bool in_runs) {
  TempFolder folder;
  for (std::size_t cut : cut_lengths()) {
    SCOPED_TRACE(cut);
    const CutShortMapping mapping(folder, kFileLength, cut);

    StringSink sink;
    sink.in_runs = in_runs;
    const std::optional<std::size_t> fault_at =
        read_view_text(mapping.view(), kFileLength, SIZE_MAX, sink);

    EXPECT_EQ(sink.text.size(), cut);
    EXPECT_TRUE(sink.text == mapping.bytes().substr(0, cut));
    // Past a cut inside a page the page reads as zeros; a cut at a page boundary faults there.
    const std::optional<std::size_t> fault =
        cut % page_size() == 0 ? std::optional(cut) : std::nullopt;
    EXPECT_EQ(fault_at, fault);
    if (in_runs && cut >= std::size_t{1} << 20) {
      EXPECT_GT(sink.runs, 1U) << "a text of megabytes is copied by several threads";
    }
  }
}

TEST(ViewTextTest, TextEndsWhereTheFileWasCut) {
  expect_text_ends_where_the_file_was_cut(false);
}

TEST(ViewTextTest, TextCopiedInRunsEndsWhereTheFileWasCut) {
  expect_text_ends_where_the_file_was_cut(true);
}

TEST(ViewTextTest, LimitIsCheckedWithinWhatTheFileStillHolds) {
  TempFolder folder;
  const std::size_t cut = page_size() + 904;
  const CutShortMapping mapping(folder, kFileLength, cut);

  StringSink sink;
  (void)read_view_text(mapping.view(), kFileLength, cut, sink);
  EXPECT_TRUE(sink.text == mapping.bytes().substr(0, cut));
  EXPECT_EQ(sink.expected, cut);

  StringSink refused;
  EXPECT_THROW((void)read_view_text(mapping.view(), kFileLength, cut - 1, refused), std::bad_alloc);
  EXPECT_EQ(refused.expected_calls, 0) << "no room is asked for a text over the limit";
}

}  // namespace
}  // namespace filemap::testing
