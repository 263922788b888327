#include "editing/scroll_model.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace filemap::editing {

ScrollModel::ScrollModel(const document::Document& document, Height height)
    : document_(document), height_(std::move(height)) {
  reset();
}

void ScrollModel::reset() {
  anchor_ = {segment_at(document_, 0), 0};
  value_ = 0;
  forget_measures();
}

void ScrollModel::forget_measures() {
  measured_bytes_ = 0;
  measured_height_ = 0;
}

void ScrollModel::measured(std::size_t bytes, double height) {
  measured_bytes_ += static_cast<double>(std::max<std::size_t>(bytes, 1));
  measured_height_ += height;
}

void ScrollModel::set_metrics(double row_height, double bytes_per_row) {
  row_height_ = std::max(row_height, 1.0);
  bytes_per_row_ = std::max(bytes_per_row, 1.0);
}

double ScrollModel::estimate() const {
  const auto lines = static_cast<double>(document_.line_count());
  const auto bytes = static_cast<double>(document_.size_bytes());
  const double at_least = lines * row_height_;
  if (measured_bytes_ > 0) {
    return std::max(at_least, (bytes + 1) * measured_height_ / measured_bytes_);
  }
  return row_height_ * (lines + bytes / bytes_per_row_);
}

// At either end of the text the value is exact, whatever the estimate has become since.
double ScrollModel::value() const {
  if (at_start()) {
    return 0;
  }
  if (at_end()) {
    return std::max(upper() - page_, 0.0);
  }
  return value_;
}

double ScrollModel::upper() const {
  // A text that fits has nothing to scroll.
  if (at_start() && at_end()) {
    return page_;
  }
  return std::max(estimate(), page_ + 1);
}

void ScrollModel::set_page(double page) {
  page_ = std::max(page, 0.0);
  fill_page();
  settle_value();
}

bool ScrollModel::at_start() const {
  return anchor_.segment.begin == 0 && anchor_.offset <= 0;
}

bool ScrollModel::at_end() const {
  double below = height_(anchor_.segment) - anchor_.offset;
  Segment segment = anchor_.segment;
  while (below < page_) {
    const auto next = segment_after(document_, segment);
    if (!next) {
      return true;
    }
    segment = *next;
    below += height_(segment);
  }
  // Less than a pixel past the bottom is the bottom.
  return below < page_ + 0.5 && !segment_after(document_, segment);
}

// An anchor offset above its segment's top moves the anchor up to the segment that holds it, or
// to the text's first line.
void ScrollModel::move_anchor_up_to_its_offset() {
  while (anchor_.offset < 0) {
    const auto before = segment_before(document_, anchor_.segment);
    if (!before) {
      anchor_.offset = 0;
      return;
    }
    anchor_.segment = *before;
    anchor_.offset += height_(*before);
  }
}

void ScrollModel::scroll_by(double pixels) {
  value_ = value() + pixels;
  anchor_.offset += pixels;
  move_anchor_up_to_its_offset();
  while (anchor_.offset > 0 && anchor_.offset >= height_(anchor_.segment)) {
    const auto after = segment_after(document_, anchor_.segment);
    if (!after) {
      break;
    }
    anchor_.offset -= height_(anchor_.segment);
    anchor_.segment = *after;
  }
  fill_page();
  settle_value();
}

// Nothing shows below the text's end: the last line stays at the bottom of the view.
void ScrollModel::fill_page() {
  double below = height_(anchor_.segment) - anchor_.offset;
  Segment segment = anchor_.segment;
  while (below < page_) {
    const auto next = segment_after(document_, segment);
    if (!next) {
      const double missing = page_ - below;
      anchor_.offset -= missing;
      move_anchor_up_to_its_offset();
      return;
    }
    segment = *next;
    below += height_(segment);
  }
}

// The value follows the anchor where the anchor is exact: at either end of the text.
void ScrollModel::settle_value() {
  const double last = std::max(upper() - page_, 0.0);
  if (at_start()) {
    value_ = 0;
  } else if (at_end()) {
    value_ = last;
  } else {
    // Inside the text the bar never stands at an end, so that it can still be moved there.
    value_ = std::clamp(value_, std::min(1.0, last / 2), std::max(last - 1, last / 2));
  }
}

void ScrollModel::move_to(double value) {
  const double last = std::max(upper() - page_, 0.0);
  if (value <= 0) {
    anchor_ = {segment_at(document_, 0), 0};
  } else if (value >= last) {
    const Segment end = segment_at(document_, document_.size_bytes());
    anchor_ = {end, height_(end)};
  } else if (const double current = this->value(); std::abs(value - current) <= page_) {
    scroll_by(value - current);
    value_ = value;
    settle_value();
    return;
  } else {
    const auto size = static_cast<double>(document_.size_bytes());
    auto byte = static_cast<std::size_t>(std::floor(value / last * size));
    byte = std::min(byte, document_.size_bytes());
    while (!document_.is_char_boundary(byte)) {
      --byte;
    }
    anchor_ = {segment_at(document_, byte), 0};
  }
  value_ = value;
  fill_page();
  settle_value();
}

void ScrollModel::place(const Segment& segment, double offset) {
  anchor_ = {segment, 0};
  value_ = 0;
  scroll_by(offset);
  // A placed anchor has no pixel history: its value is its byte's share of the text.
  if (!at_start() && !at_end()) {
    const double last = std::max(upper() - page_, 0.0);
    const auto size = static_cast<double>(std::max<std::size_t>(document_.size_bytes(), 1));
    value_ = static_cast<double>(segment.begin) / size * last + offset;
    settle_value();
  }
}

void ScrollModel::refresh(std::size_t top) {
  top = std::min(top, document_.size_bytes());
  while (!document_.is_char_boundary(top)) {
    --top;
  }
  anchor_.segment = segment_at(document_, top);
  fill_page();
  settle_value();
}

}  // namespace filemap::editing
