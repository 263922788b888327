/*
 * Lets edits go ahead while a text is still pending and holds back those that can't. Commands pass
 * through go_on, which queues them behind held input or has make_whole run the stored finish_; on
 * false the caller must return at once. show_appended brings layout, scrolling and accessibility
 * up to date with bytes added at the end.
 */
#include <algorithm>
#include <memory>
#include <utility>

#include "memo/large/text.h"

namespace filemap::memo::large {

void LargeText::set_pending(Pending pending, std::function<void()> finish) {
  pending_ = pending;
  finish_ = std::move(finish);
}

bool LargeText::beyond_ascii_waits() const {
  return pending_ == Pending::kRest && document_.encoding() == text::Encoding::kUtf8;
}

// UTF-8 encodes characters beyond ASCII only in bytes from 0x80 up, so no decoding is needed.
bool LargeText::edit_waits(std::string_view utf8) const {
  return beyond_ascii_waits() && std::any_of(utf8.begin(), utf8.end(), [](char c) {
           return static_cast<unsigned char>(c) >= 0x80;
         });
}

bool LargeText::go_on(bool needs_whole, std::function<void()> replay) {
  if (queue_ != nullptr && queue_->holding()) {
    queue_->hold([alive = std::weak_ptr<int>(lifetime_), replay = std::move(replay)] {
      if (!alive.expired()) {
        replay();
      }
    });
    return false;
  }
  return !needs_whole || make_whole();
}

bool LargeText::make_whole() {
  if (!finish_) {
    return true;
  }
  const std::weak_ptr<int> alive = lifetime_;
  // Finishing ends the pending state, and with it finish_.
  const std::function<void()> finish = finish_;
  finish();
  // Finishing may destroy this view, so only the local weak pointer is read here.
  return !alive.expired();
}

void LargeText::show_appended(std::size_t old_size, bool recoded) {
  // Growing from 100 to 150 bytes gives {100, 0, 50}: nothing removed, 50 bytes inserted.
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
