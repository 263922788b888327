#include "memo/large/large_view.h"

#include "memo/large/text.h"

namespace filemap::memo {

LargeView::LargeView(document::Document& document, editing::Editor& editor)
    : text_(std::make_unique<large::LargeText>(document, editor)) {}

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

}  // namespace filemap::memo
