#include "memo/large/text.h"

namespace filemap::memo::large {

void LargeText::set_up_menu() {
  menu_.emplace(*widget_, MenuCommands{
                              [this] { undo(); },
                              [this] { cut(); },
                              [this] { copy(widget_->get_clipboard()); },
                              [this] { paste(widget_->get_clipboard()); },
                              [this] { delete_selection(); },
                              [this] {
                                selection_ = {0, document_.size_bytes()};
                                selection_to_primary();
                                after_scroll();
                              },
                          });
  enable_actions();
}

void LargeText::enable_actions() {
  if (!menu_) {
    return;
  }
  menu_->enable({document_.can_undo(), selection_.anchor != selection_.caret,
                 can_select_all(document_.size_bytes(), selection_.anchor, selection_.caret)});
}

// At the pointer, or at the caret when opened from the keyboard (x < 0).
void LargeText::show_menu(double x, double y) {
  Gdk::Rectangle at(static_cast<int>(x), static_cast<int>(y), 1, 1);
  if (x < 0) {
    at = caret_rectangle().value_or(Gdk::Rectangle(kSideMargin, 0, 1, 1));
  }
  // A whole new text changes what applies without any scrolling.
  enable_actions();
  menu_->show_at(at);
}

}  // namespace filemap::memo::large
