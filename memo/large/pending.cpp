#include <algorithm>

#include "memo/barrier.h"
#include "memo/large/text.h"

namespace filemap::memo::large {

void LargeText::set_pending(Pending pending) {
  pending_ = pending;
  if (pending != Pending::kNone) {
    return;
  }
  // What is held may itself hold nothing now; each runs as if it had just come.
  std::vector<std::function<void()>> held;
  held.swap(held_);
  for (const std::function<void()>& replay : held) {
    barrier("large view: held input", replay);
  }
}

bool LargeText::input_waits() const {
  return !held_.empty();
}

bool LargeText::edit_waits(std::string_view utf8) const {
  if (input_waits()) {
    return true;
  }
  return pending_ == Pending::kRest && document_.encoding() == text::Encoding::kUtf8 &&
         std::any_of(utf8.begin(), utf8.end(),
                     [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

bool LargeText::hold_if(bool waits, std::function<void()> replay) {
  if (!waits && held_.empty()) {
    return false;
  }
  held_.push_back(std::move(replay));
  return true;
}

void LargeText::show_appended(std::size_t old_size, bool recoded) {
  const document::Change change{old_size, 0, document_.size_bytes() - old_size};
  if (recoded) {
    // The same bytes are other characters now: every row is laid out again.
    relayout_keeping_top([this] {
      layouts_.clear();
      scroll_.forget_measures();
    });
  } else {
    layouts_.edited(change);
    scroll_.refresh(scroll_.anchor().segment.begin);
  }
  sync_adjustment();
  enable_actions();
  if (recoded) {
    accessible_text_.shown_anew(selection_, reading_focus());
  } else {
    accessible_text_.edited(change, selection_, reading_focus());
  }
  describe_soon();
  widget_->queue_draw();
}

void LargeText::show_busy(bool busy) {
  gtk_widget_set_cursor_from_name(widget_->gobj(), busy ? "progress" : "text");
}

}  // namespace filemap::memo::large
