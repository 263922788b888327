// Where a long line's rows cross its segments' cuts: what is known of each segment's row start,
// where a chain of layouts begins, and what a changed row start or an edit forgets.

#include <gtest/gtest.h>

#include <string>

#include "editing/row_joins.h"

namespace filemap::editing {
namespace {

using document::Document;
using text::Encoding;

// Two long lines of digits (cut every kCutBlock bytes), the second after a line break.
Document two_long_lines() {
  return Document::from_bytes(
      Encoding::kUtf8, std::string(40 * kCutBlock, '7') + "\n" + std::string(40 * kCutBlock, '8'));
}

TEST(RowJoins, ALinesFirstSegmentStartsItsRowAndAChainStartsALittleAbove) {
  const Document document = two_long_lines();
  RowJoins joins(document);
  const Segment first = segment_at(document, 0);
  EXPECT_EQ(joins.row_start(first), 0U);
  const Segment far = segment_at(document, 30 * kCutBlock);
  EXPECT_EQ(joins.row_start(far), std::nullopt);
  const Segment from = joins.chain_from(far);
  EXPECT_EQ(far.begin - from.begin, kChainLead);
  EXPECT_EQ(joins.row_start(from), from.begin);
  // Near a known row start, the chain goes on from it.
  EXPECT_EQ(joins.chain_from(segment_at(document, from.begin + 2 * kCutBlock)), from);
}

TEST(RowJoins, AReplacedRowStartIsToldAndForgetsTheRestOfItsLineOnly) {
  const Document document = two_long_lines();
  RowJoins joins(document);
  const std::size_t second_line = 40 * kCutBlock + 1;
  EXPECT_FALSE(joins.join(kCutBlock, kCutBlock - 10));
  EXPECT_FALSE(joins.join(kCutBlock, kCutBlock - 10));
  EXPECT_FALSE(joins.join(2 * kCutBlock, 2 * kCutBlock - 20));
  EXPECT_FALSE(joins.join(second_line + kCutBlock, second_line + kCutBlock - 30));
  EXPECT_TRUE(joins.join(kCutBlock, kCutBlock - 5));
  EXPECT_EQ(joins.forget_after(kCutBlock, kCutBlock), second_line);
  EXPECT_EQ(joins.row_start(segment_at(document, kCutBlock)), kCutBlock - 5);
  EXPECT_EQ(joins.row_start(segment_at(document, 2 * kCutBlock)), std::nullopt);
  EXPECT_EQ(joins.row_start(segment_at(document, second_line + kCutBlock)),
            second_line + kCutBlock - 30);
}

TEST(RowJoins, AnEditKeepsTheRowStartsBeforeIt) {
  Document document = two_long_lines();
  RowJoins joins(document);
  for (std::size_t block = 1; block < 20; ++block) {
    static_cast<void>(joins.join(block * kCutBlock, block * kCutBlock - block));
  }
  const document::Change change = document.replace(10 * kCutBlock + 5, 10 * kCutBlock + 5, "x");
  joins.edited(change);
  EXPECT_EQ(joins.row_start(segment_at(document, 9 * kCutBlock)), 9 * kCutBlock - 9);
  EXPECT_EQ(joins.row_start(segment_at(document, 10 * kCutBlock)), 10 * kCutBlock - 10);
  EXPECT_EQ(joins.row_start(segment_at(document, 11 * kCutBlock)), std::nullopt);
}

}  // namespace
}  // namespace filemap::editing
