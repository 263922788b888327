// The large view's unit of layout: a line of the text, or, for a line longer than a few KiB, one
// of the segments it is cut into, so that no layout is ever larger than Pango shapes quickly (its
// rows still run on across the cuts: row_joins.h). Where a long line is cut depends only on the
// line's start and the bytes near each cut, so the segment around any byte is found without
// reading the rest of the line. No GTK.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/document.h"

namespace filemap::editing {

// A long line may be cut every kCutBlock bytes from its start: there, if a space lies within
// kCutLookBack bytes before, only every kSegmentStride bytes, just after that space; if none
// does, always, at the character boundary there. Pango wraps a run without spaces many times
// slower than words (and slower the longer the run), so such runs are laid out in small pieces.
inline constexpr std::size_t kCutBlock = 512;
inline constexpr std::size_t kSegmentStride = 4096;
inline constexpr std::size_t kCutLookBack = 256;

struct Segment {
  std::size_t begin = 0;
  std::size_t end = 0;   // where its text ends: its line's break, or the next segment's begin
  std::size_t next = 0;  // the next segment's begin: after the line break, if it ends its line
  bool ends_line = true;
  friend bool operator==(const Segment&, const Segment&) = default;
};

// The segment holding byte `at` (a character boundary); a caret at a line's end belongs to the
// segment before the break.
[[nodiscard]] Segment segment_at(const document::Document& document, std::size_t at);
[[nodiscard]] std::optional<Segment> segment_after(const document::Document& document,
                                                   const Segment& segment);
[[nodiscard]] std::optional<Segment> segment_before(const document::Document& document,
                                                    const Segment& segment);

// A segment's text as shown: UTF-8, control characters as their visible pictures (U+2400...), a
// tab as a tab. display_of_byte[i] is where the character holding byte begin + i starts in utf8
// (i == the segment's size: utf8's size).
struct DisplayText {
  std::string utf8;
  std::vector<std::uint32_t> display_of_byte;
  // The byte (relative to the segment) of the character that starts at or before `index`.
  [[nodiscard]] std::size_t byte_of_display(std::size_t index) const;
};

[[nodiscard]] DisplayText display_text(const document::Document& document, const Segment& segment);

// An input method's pre-edit laid into the shown text before byte `at` (relative to the
// segment, a character boundary), so that what follows moves on. It is no part of the document:
// its characters map back to `at`, and `at` maps to where the pre-edit starts.
void lay_in_preedit(DisplayText& shown, std::size_t at, std::string_view preedit);

}  // namespace filemap::editing
