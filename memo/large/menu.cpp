#include "memo/large/text.h"

namespace filemap::memo::large {

// Made when first shown: a menu's widgets cost a new view's first frame a few milliseconds.
void LargeText::set_up_menu() {
  // A command needs the whole text as a key would.
  const auto when_free = [this](std::function<void()> command, bool reaches_end = false) {
    return [this, command = std::move(command), reaches_end] {
      if (go_on(reaches_end && pending_ != Pending::kNone, command)) {
        command();
      }
    };
  };
  menu_.emplace(*widget_, MenuCommands{
                              when_free([this] { undo(); }),
                              when_free([this] { cut(); }),
                              when_free([this] { copy(widget_->get_clipboard()); }),
                              when_free([this] { paste(widget_->get_clipboard()); }),
                              when_free([this] { delete_selection(); }),
                              when_free(
                                  [this] {
                                    selection_ = {0, document_.size_bytes()};
                                    selection_to_primary();
                                    after_scroll();
                                  },
                                  true),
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
  if (!menu_) {
    set_up_menu();
  }
  // A whole new text changes what applies without any scrolling.
  enable_actions();
  menu_->show_at(at);
}

}  // namespace filemap::memo::large
