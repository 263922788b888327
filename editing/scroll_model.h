// What part of the text the large view shows, and where its scroll bar stands. The truth is the
// anchor: the first visible segment and how many pixels of it lie above the view (a segment's
// height is that of the rows it draws: a long line's rows run on across its cuts). The scroll
// bar's range is an estimate of the whole text's height from the document's sums and the heights
// measured so far; small moves go through laid-out segments pixel by pixel, a large one maps the
// bar's value to a byte in proportion. The bar's ends are exact: value 0 shows the first line
// at the top, the last value the last line at the bottom. No GTK: heights come from the caller.
#pragma once

#include <cstddef>
#include <functional>

#include "document/document.h"
#include "editing/segments.h"

namespace filemap::editing {

struct Anchor {
  Segment segment;
  double offset = 0;  // pixels of the segment above the view
};

class ScrollModel {
 public:
  using Height = std::function<double(const Segment&)>;
  ScrollModel(const document::Document& document, Height height);

  [[nodiscard]] const Anchor& anchor() const { return anchor_; }
  [[nodiscard]] double value() const;
  [[nodiscard]] double page() const { return page_; }
  [[nodiscard]] double upper() const;

  // The text as a whole changed: shown from its start, what was measured forgotten.
  void reset();
  // Widths changed: heights measured before no longer hold.
  void forget_measures();
  // A segment of `bytes` (its break included) was laid out `height` pixels high.
  void measured(std::size_t bytes, double height);
  // Before anything is measured: one row's height and how many bytes fill a row.
  void set_metrics(double row_height, double bytes_per_row);
  void set_page(double page);

  // The scroll bar was moved to `value` (by the user, the wheel or the keyboard).
  void move_to(double value);
  // Pixels down (positive) or up, through laid-out segments.
  void scroll_by(double pixels);
  // Shows `segment` with `offset` pixels of it above the view, then fills the view.
  void place(const Segment& segment, double offset);
  // The text or its layout changed: the segment holding `top` (the anchor's byte as it is now)
  // is looked up again and kept at the top, its pixel offset kept.
  void refresh(std::size_t top);

  [[nodiscard]] bool at_start() const;
  [[nodiscard]] bool at_end() const;

 private:
  void move_anchor_up_to_its_offset();
  void fill_page();
  void settle_value();
  [[nodiscard]] double estimate() const;

  const document::Document& document_;
  Height height_;
  Anchor anchor_;
  double value_ = 0;
  double page_ = 0;
  double row_height_ = 16;
  double bytes_per_row_ = 40;
  double measured_bytes_ = 0;
  double measured_height_ = 0;
};

}  // namespace filemap::editing
