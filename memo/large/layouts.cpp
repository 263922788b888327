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

LayoutCache::LayoutCache(Gtk::Widget& widget, std::function<void(std::size_t, double)> measured)
    : widget_(widget), measured_(std::move(measured)) {}

LayoutCache::~LayoutCache() {
  freeing_.disconnect();
}

std::shared_ptr<const Laid> LayoutCache::get(const document::Document& document,
                                             const editing::Segment& segment) {
  ++clock_;
  const auto found = laid_.find(segment.begin);
  if (found != laid_.end() && found->second->segment == segment) {
    found->second->used = clock_;
    return found->second;
  }
  auto laid = std::make_shared<Laid>();
  laid->segment = segment;
  laid->text = editing::display_text(document, segment);
  const bool composing = preedit_ && preedit_->segment == segment;
  if (composing) {
    lay_in(*laid);
  }
  laid->layout = widget_.create_pango_layout(laid->text.utf8);
  laid->layout->set_wrap(Pango::WrapMode::WORD_CHAR);
  if (width_ > 0) {
    laid->layout->set_width(width_);
  }
  if (composing) {
    const auto start = static_cast<int>(laid->text.display_of_byte[preedit_->at - segment.begin]);
    const auto length = static_cast<int>(preedit_->utf8.size());
    Pango::AttrList attributes;
    attributes.splice(preedit_->attributes, start, length);
    auto underline = Pango::Attribute::create_attr_underline(Pango::Underline::SINGLE);
    underline.set_start_index(start);
    underline.set_end_index(start + length);
    attributes.insert(underline);
    laid->layout->set_attributes(attributes);
  }
  laid->height = laid->layout->get_pixel_logical_extents().get_height();
  laid->used = clock_;
  // A pre-edit's height is not the text's: the estimate of what is not laid out ignores it.
  if (!composing) {
    measured_(segment.next - segment.begin, laid->height);
  }
  if (found != laid_.end()) {
    retire(std::move(found->second));
    laid_.erase(found);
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
  laid_.emplace(segment.begin, laid);
  return laid;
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
}

void LayoutCache::forget_overlapping(std::size_t begin, std::size_t end) {
  std::erase_if(laid_, [&](auto& entry) {
    const editing::Segment& segment = entry.second->segment;
    // A segment's bytes run up to where the next one starts, its line break included.
    if (segment.begin >= end || segment.next <= begin) {
      return false;
    }
    retire(std::move(entry.second));
    return true;
  });
}

void LayoutCache::set_preedit(std::optional<Preedit> preedit) {
  if (preedit_) {
    forget(preedit_->segment);
  }
  preedit_ = std::move(preedit);
  if (preedit_) {
    forget(preedit_->segment);
  }
}

void LayoutCache::forget(const editing::Segment& segment) {
  const auto found = laid_.find(segment.begin);
  if (found != laid_.end()) {
    retire(std::move(found->second));
    laid_.erase(found);
  }
}

void LayoutCache::lay_in(Laid& laid) const {
  const std::size_t at = preedit_->at - laid.segment.begin;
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
