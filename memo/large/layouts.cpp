#include "memo/large/layouts.h"

#include <algorithm>
#include <utility>

#include "memo/barrier.h"

namespace filemap::memo::large {
namespace {

// Enough for several screens of short lines, and a few MiB of layouts at most.
constexpr std::size_t kKept = 512;
constexpr std::size_t kFreedAtOnce = 16;

}  // namespace

LayoutCache::LayoutCache(Gtk::Widget& widget, const document::Document& document,
                         std::function<void(std::size_t, double)> measured)
    : widget_(widget), document_(document), measured_(std::move(measured)), joins_(document) {}

LayoutCache::~LayoutCache() {
  freeing_.disconnect();
}

std::shared_ptr<const Laid> LayoutCache::get(const editing::Segment& segment) {
  ++clock_;
  const auto found = laid_.find(segment.begin);
  if (found != laid_.end() && found->second->segment == segment) {
    found->second->used = clock_;
    std::shared_ptr<const Laid> laid = found->second;
    join_next(*laid);
    return laid;
  }
  for (editing::Segment above = joins_.chain_from(segment); above.begin != segment.begin;
       above = *editing::segment_after(document_, above)) {
    static_cast<void>(get(above));
  }
  std::shared_ptr<Laid> laid = lay_out(segment, *joins_.row_start(segment));
  keep(laid);
  join_next(*laid);
  return laid;
}

std::shared_ptr<const Laid> LayoutCache::shown_at(std::size_t at) {
  std::shared_ptr<const Laid> laid = get(editing::segment_at(document_, at));
  while (!laid->segment.ends_line && at >= laid->shown_end) {
    laid = get(*editing::segment_after(document_, laid->segment));
  }
  return laid;
}

bool LayoutCache::holds_preedit(const editing::Segment& segment, std::size_t begin) const {
  return preedit_ && preedit_->at >= begin &&
         (preedit_->at < segment.end || (segment.ends_line && preedit_->at == segment.end));
}

std::shared_ptr<Laid> LayoutCache::lay_out(const editing::Segment& segment, std::size_t begin) {
  auto laid = std::make_shared<Laid>();
  laid->segment = segment;
  laid->begin = begin;
  laid->text = editing::display_text(
      document_, editing::Segment{begin, segment.end, segment.next, segment.ends_line});
  const bool composing = holds_preedit(segment, begin);
  if (composing) {
    lay_in(*laid);
  }
  laid->layout = widget_.create_pango_layout(laid->text.utf8);
  laid->layout->set_wrap(Pango::WrapMode::WORD_CHAR);
  if (width_ > 0) {
    laid->layout->set_width(width_);
  }
  if (composing) {
    const auto start = static_cast<int>(laid->text.display_of_byte[preedit_->at - begin]);
    const auto length = static_cast<int>(preedit_->utf8.size());
    Pango::AttrList attributes;
    attributes.splice(preedit_->attributes, start, length);
    auto underline = Pango::Attribute::create_attr_underline(Pango::Underline::SINGLE);
    underline.set_start_index(start);
    underline.set_end_index(start + length);
    attributes.insert(underline);
    laid->layout->set_attributes(attributes);
  }
  end_rows_before_last(*laid, composing);
  laid->used = clock_;
  // A pre-edit's height is not the text's: the estimate of what is not laid out ignores it.
  if (!composing) {
    measured_(segment.next - segment.begin, laid->height);
  }
  return laid;
}

// A segment that ends its line draws all its rows. Any other leaves its last row to the next
// segment; where a pre-edit runs across that row's start, also the rows from the pre-edit's
// on, so that the next segment, which lays the pre-edit in too, shows it whole.
void LayoutCache::end_rows_before_last(Laid& laid, bool composing) const {
  const Glib::RefPtr<Pango::Layout>& layout = laid.layout;
  if (laid.segment.ends_line) {
    laid.rows = layout->get_line_count();
    laid.shown_end = laid.segment.next;
    laid.height = layout->get_pixel_logical_extents().get_height();
    return;
  }
  int last = layout->get_line_count() - 1;
  int start = layout->get_line(last)->get_start_index();
  if (composing) {
    const auto preedit_start =
        static_cast<int>(laid.text.display_of_byte[preedit_->at - laid.begin]);
    const int preedit_end = preedit_start + static_cast<int>(preedit_->utf8.size());
    if (start > preedit_start && start < preedit_end) {
      int x = 0;
      layout->index_to_line_x(preedit_start, false, last, x);
      start = layout->get_line(last)->get_start_index();
    }
  }
  laid.rows = last;
  laid.shown_end = laid.begin + laid.text.byte_of_display(static_cast<std::size_t>(start));
  laid.height =
      last == 0 ? 0.0 : static_cast<double>(layout->index_to_pos(start).get_y()) / PANGO_SCALE;
}

void LayoutCache::keep(std::shared_ptr<Laid> laid) {
  if (const auto old = laid_.find(laid->segment.begin); old != laid_.end()) {
    retire(std::move(old->second));
    laid_.erase(old);
  }
  if (laid_.size() >= kKept) {
    // The least recently used half goes.
    std::vector<std::pair<std::uint64_t, std::size_t>> ages;
    ages.reserve(laid_.size());
    for (const auto& [begin, entry] : laid_) {
      ages.emplace_back(entry->used, begin);
    }
    std::nth_element(ages.begin(), ages.begin() + kKept / 2, ages.end());
    for (std::size_t i = 0; i < kKept / 2; ++i) {
      const auto old = laid_.find(ages[i].second);
      retire(std::move(old->second));
      laid_.erase(old);
    }
  }
  const std::size_t begin = laid->segment.begin;
  laid_.emplace(begin, std::move(laid));
}

// The next segment's rows start where this one's drawn rows end; if they started elsewhere
// before, what was laid out from there on in the line is laid out again.
void LayoutCache::join_next(const Laid& laid) {
  if (!laid.segment.ends_line && joins_.join(laid.segment.next, laid.shown_end)) {
    forget_from(laid.segment.next, laid.segment.next);
  }
}

void LayoutCache::forget_from(std::size_t byte, std::size_t through) {
  const std::size_t end = joins_.forget_after(byte, through);
  std::erase_if(laid_, [&](auto& entry) {
    const Laid& laid = *entry.second;
    // A segment's bytes run up to where the next one starts, its line break included.
    if (laid.segment.next <= byte || laid.begin >= end) {
      return false;
    }
    retire(std::move(entry.second));
    return true;
  });
}

void LayoutCache::set_width(int width) {
  if (width != width_) {
    width_ = width;
    clear();
  }
}

void LayoutCache::clear() {
  for (auto& [begin, laid] : laid_) {
    retire(std::move(laid));
  }
  laid_.clear();
  joins_.clear();
}

// What lies wholly before the change is as it was, if it is still cut where it was: a cut is
// decided by the bytes up to kCutLookBack after it, so only one that close is looked at again.
void LayoutCache::edited(const document::Change& change) {
  joins_.edited(change);
  std::erase_if(laid_, [&](auto& entry) {
    const editing::Segment& segment = entry.second->segment;
    const bool as_it_was =
        segment.next <= change.begin &&
        (segment.ends_line || segment.next + editing::kCutLookBack <= change.begin ||
         editing::segment_at(document_, segment.begin) == segment);
    if (as_it_was) {
      return false;
    }
    retire(std::move(entry.second));
    return true;
  });
}

void LayoutCache::forget_overlapping(std::size_t begin, std::size_t end) {
  forget_from(begin, end);
}

void LayoutCache::set_preedit(std::optional<Preedit> preedit) {
  if (preedit_) {
    forget_from(preedit_->at, preedit_->at);
  }
  preedit_ = std::move(preedit);
  if (preedit_) {
    forget_from(preedit_->at, preedit_->at);
  }
}

void LayoutCache::lay_in(Laid& laid) const {
  const std::size_t at = preedit_->at - laid.begin;
  const std::uint32_t start = laid.text.display_of_byte[at];
  editing::lay_in_preedit(laid.text, at, preedit_->utf8);
  const char* composed = preedit_->utf8.c_str();
  laid.preedit_caret =
      static_cast<int>(start) +
      static_cast<int>(g_utf8_offset_to_pointer(composed, preedit_->cursor) - composed);
}

void LayoutCache::retire(std::shared_ptr<const Laid> laid) {
  retired_.push_back(std::move(laid));
  if (!freeing_.connected()) {
    freeing_ = Glib::signal_idle().connect(
        [this] { return barrier("large view: freeing layouts", [&] { return free_some(); }); },
        Glib::PRIORITY_LOW);
  }
}

bool LayoutCache::free_some() {
  const std::size_t count = std::min(kFreedAtOnce, retired_.size());
  retired_.erase(retired_.end() - static_cast<std::ptrdiff_t>(count), retired_.end());
  return !retired_.empty();
}

}  // namespace filemap::memo::large
