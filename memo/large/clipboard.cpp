#include "memo/large/provider.h"

#include <glibmm/main.h>

#include <algorithm>

#include "memo/barrier.h"
#include "memo/large/text.h"

namespace filemap::memo::large {
namespace {

// A range this small is copied out when it is offered, so that a few words on a clipboard never
// keep a whole file's memory alive; a larger one shares the document's pieces.
constexpr std::size_t kCopiedUpTo = std::size_t{1} << 20;

// A new provider (full reference) of bytes [begin, end) of the document as it is now.
GdkContentProvider* new_provider(const document::Document& document, std::size_t begin,
                                 std::size_t end) {
  if (end - begin <= kCopiedUpTo) {
    return new_text_provider(
        document::Document::from_bytes(document.encoding(), document.text(begin, end)), 0,
        end - begin);
  }
  return new_text_provider(document.snapshot(), begin, end);
}

void offer(const Glib::RefPtr<Gdk::Clipboard>& clipboard, const document::Document& document,
           std::size_t begin, std::size_t end) {
  GdkContentProvider* provider = new_provider(document, begin, end);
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

// X11's primary selection is what is selected now, claimed once the selection has settled: once
// for all the changes of one turn of the main loop, and a drag's only at its end.
void LargeText::selection_to_primary() {
  if (!primary_settling_.connected()) {
    primary_settling_ = Glib::signal_idle().connect([this] {
      barrier("the large view's primary selection", [this] { settle_primary(); });
      return false;
    });
  }
}

// The selected text changed with the selection where it was.
void LargeText::primary_changed() {
  primary_range_.reset();
  selection_to_primary();
}

void LargeText::settle_primary() {
  primary_settling_.disconnect();
  if (dragging_) {
    return;
  }
  const std::size_t begin = std::min(selection_.anchor, selection_.caret);
  const std::size_t end = std::max(selection_.anchor, selection_.caret);
  if (begin == end) {
    withdraw_primary();
    return;
  }
  const Selection range{begin, end};
  if (primary_range_ == range && owns_primary()) {
    return;
  }
  GdkContentProvider* provider = new_provider(document_, begin, end);
  gdk_clipboard_set_content(widget_->get_primary_clipboard()->gobj(), provider);
  g_weak_ref_set(&primary_, provider);
  g_object_unref(provider);
  primary_range_ = range;
}

// Nothing selected, or another text: the old text's bytes are not kept for the primary selection.
void LargeText::withdraw_primary() {
  primary_settling_.disconnect();
  if (owns_primary()) {
    gdk_clipboard_set_content(widget_->get_primary_clipboard()->gobj(), nullptr);
  }
  g_weak_ref_set(&primary_, nullptr);
  primary_range_.reset();
}

bool LargeText::owns_primary() {
  GObject* claimed = G_OBJECT(g_weak_ref_get(&primary_));
  if (claimed == nullptr) {
    return false;
  }
  const bool owns = gdk_clipboard_get_content(widget_->get_primary_clipboard()->gobj()) ==
                    GDK_CONTENT_PROVIDER(claimed);
  g_object_unref(claimed);
  return owns;
}

}  // namespace filemap::memo::large
