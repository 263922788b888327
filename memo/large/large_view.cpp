/*
 * Passes the memo's view calls on to the LargeText it owns, which does the layout, drawing and
 * editing.
 */
#include "memo/large/large_view.h"

#include <utility>

#include "memo/large/text.h"

namespace filemap::memo {

LargeView::LargeView(document::Document& document, editing::Editor& editor)
    : text_(std::make_unique<large::LargeText>(document, editor)) {}

// Defined here because the header only declares LargeText, and unique_ptr needs the complete type
// to delete it.
LargeView::~LargeView() = default;

Gtk::Widget& LargeView::widget() {
  return text_->widget();
}

void LargeView::show_anew() {
  text_->show_anew();
}

void LargeView::show_changed(const document::Change& change) {
  text_->show_changed(change);
}

Selection LargeView::selection() const {
  return text_->selection();
}

void LargeView::select(Selection selection) {
  text_->select(selection);
}

std::optional<Gdk::Rectangle> LargeView::caret_rectangle() {
  return text_->caret_rectangle();
}

void LargeView::wait_for_rest(std::function<void()> finish) {
  // Stays pending until text_is_whole sets kNone; meanwhile keys that reach the text's end are
  // treated apart in LargeText::on_key.
  text_->set_pending(large::LargeText::Pending::kRest, std::move(finish));
}

void LargeView::text_is_whole() {
  text_->set_pending(large::LargeText::Pending::kNone);
}

void LargeView::show_appended(std::size_t old_size, bool recoded) {
  text_->show_appended(old_size, recoded);
}

void LargeView::set_input_queue(InputQueue& queue) {
  text_->set_input_queue(queue);
}

void LargeView::show_busy(bool busy) {
  text_->show_busy(busy);
}

}  // namespace filemap::memo
