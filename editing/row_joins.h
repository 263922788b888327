// Where a long line's wrapped rows cross from one segment into the next. A segment is laid out
// with the unfinished last row of the segment before it put in front, from where that row
// starts, and the segment before is drawn without that row: the rows then run on across the cut
// as the line laid out whole would wrap them. So a segment's layout begins at its *row start*,
// the start of the row its first byte lies in, which is known once the segment before it is
// laid out. Laying out segment after segment down a line is a chain. A line's first segment
// starts its own row; a segment reached with nothing known above it (a jump into a long line)
// starts a chain a little above itself, taking a row to start at that segment's first byte, so
// that the rows on screen and all below them, as far as the user scrolls down, follow one
// another as the whole line's would from there, without the line before it ever being read.
// Going up past a chain's start chains again from further up, which may move the rows below it.
// No GTK: the layouts tell where their last rows start.
#pragma once

#include <cstddef>
#include <map>
#include <optional>

#include "document/document.h"
#include "editing/segments.h"

namespace filemap::editing {

// How far above a segment with nothing known above it a chain starts, so that scrolling up a
// little does not chain again.
inline constexpr std::size_t kChainLead = 2 * kSegmentStride;

class RowJoins {
 public:
  explicit RowJoins(const document::Document& document) : document_(document) {}

  // The segment's row start, if it is known: always for a line's first segment.
  [[nodiscard]] std::optional<std::size_t> row_start(const Segment& segment) const;
  // The segment from which the segments down to `segment` are to be laid out, in order, for
  // `segment`'s row start to be known: the nearest one above whose row start is known, or,
  // kChainLead above it, a chain's new start.
  [[nodiscard]] Segment chain_from(const Segment& segment);
  // The segment beginning at `next` has its first row start at `start` (the segment before it
  // was laid out). True when that replaces another row start (a chain's start, or one a
  // pre-edit moved): the rows below it in its line move, and what follows it is to be forgotten.
  bool join(std::size_t next, std::size_t start);
  // Row starts after `byte`, up to the end of the line holding `through`, are forgotten (the
  // text they depend on is shown otherwise now). Returns that line's end.
  std::size_t forget_after(std::size_t byte, std::size_t through);
  // The text changed: row starts that depend only on bytes before the change are kept.
  void edited(const document::Change& change);
  void clear() { starts_.clear(); }

 private:
  [[nodiscard]] bool starts_line(std::size_t byte) const;
  [[nodiscard]] std::size_t line_end(std::size_t byte) const;

  const document::Document& document_;
  std::map<std::size_t, std::size_t> starts_;  // a segment's begin: its row start
};

}  // namespace filemap::editing
