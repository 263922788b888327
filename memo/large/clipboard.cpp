#include "memo/large/provider.h"

#include <algorithm>

#include "memo/barrier.h"
#include "memo/large/text.h"

namespace filemap::memo::large {
namespace {

void offer(const Glib::RefPtr<Gdk::Clipboard>& clipboard, const document::Document& document,
           std::size_t begin, std::size_t end) {
  GdkContentProvider* provider = new_text_provider(document.snapshot(), begin, end);
  gdk_clipboard_set_content(clipboard->gobj(), provider);
  g_object_unref(provider);
}

}  // namespace

void LargeText::copy(const Glib::RefPtr<Gdk::Clipboard>& clipboard) {
  const std::size_t begin = std::min(selection_.anchor, selection_.caret);
  const std::size_t end = std::max(selection_.anchor, selection_.caret);
  if (begin != end) {
    offer(clipboard, document_, begin, end);
  }
}

void LargeText::cut() {
  if (selection_.anchor != selection_.caret) {
    copy(widget_->get_clipboard());
    delete_selection();
  }
}

void LargeText::delete_selection() {
  edit("", editing::EditKind::kOther);
}

void LargeText::paste(const Glib::RefPtr<Gdk::Clipboard>& clipboard) {
  // The view may be gone before the text arrives.
  const auto pasted = [this, clipboard, alive = std::weak_ptr<int>(lifetime_)](
                          const Glib::RefPtr<Gio::AsyncResult>& result) {
    Glib::ustring text;
    if (alive.expired()) {
      return;
    }
    try {
      text = clipboard->read_text_finish(result);
    } catch (const Glib::Error&) {
      return;
    }
    if (!alive.expired() && !text.empty()) {
      edit(text.raw(), editing::EditKind::kOther);
    }
  };
  clipboard->read_text_async([pasted](const Glib::RefPtr<Gio::AsyncResult>& result) {
    barrier("large view: paste", [&] { pasted(result); });
  });
}

// X11's primary selection is what is selected now.
void LargeText::selection_to_primary() {
  const std::size_t begin = std::min(selection_.anchor, selection_.caret);
  const std::size_t end = std::max(selection_.anchor, selection_.caret);
  if (begin != end) {
    offer(widget_->get_primary_clipboard(), document_, begin, end);
  }
}

}  // namespace filemap::memo::large
