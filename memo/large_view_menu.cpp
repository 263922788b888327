/*
 * Builds the memo's context menu once and shows it on demand. Menu items reach the view by name:
 * each "memo." entry finds its action in the group inserted on the widget, and the action calls
 * the view's own editing method. Which items are greyed out is worked out separately from the
 * selection, the document and the clipboard, so show_menu presents whatever enable_actions last
 * set.
 */
#include <giomm/menu.h>
#include <giomm/simpleaction.h>

#include "memo/large_view_text.h"

namespace filemap::memo::large {

// The memo's context menu, as the platform's memo has it.
void LargeText::set_up_menu() {
  actions_ = Gio::SimpleActionGroup::create();
  actions_->add_action("undo", [this] { undo(); });
  actions_->add_action("cut", [this] { cut(); });
  actions_->add_action("copy", [this] { copy(widget_->get_clipboard()); });
  actions_->add_action("paste", [this] { paste(widget_->get_clipboard()); });
  actions_->add_action("delete", [this] { delete_selection(); });
  actions_->add_action("select-all", [this] {
    selection_ = {0, document_.size_bytes()};
    selection_to_primary();
    after_scroll();
  });
  widget_->insert_action_group("memo", actions_);
  // Paste depends on what the clipboard offers, which can change with no edit or caret move here.
  clipboard_changed_ =
      widget_->get_clipboard()->signal_changed().connect([this] { enable_actions(); });

  const Glib::RefPtr<Gio::Menu> menu = Gio::Menu::create();
  const Glib::RefPtr<Gio::Menu> editing = Gio::Menu::create();
  editing->append("Отменить", "memo.undo");
  menu->append_section(editing);
  const Glib::RefPtr<Gio::Menu> clipboard = Gio::Menu::create();
  clipboard->append("Вырезать", "memo.cut");
  clipboard->append("Копировать", "memo.copy");
  clipboard->append("Вставить", "memo.paste");
  clipboard->append("Удалить", "memo.delete");
  menu->append_section(clipboard);
  const Glib::RefPtr<Gio::Menu> selecting = Gio::Menu::create();
  selecting->append("Выделить все", "memo.select-all");
  menu->append_section(selecting);

  menu_ = Gtk::make_managed<Gtk::PopoverMenu>(menu);
  menu_->set_parent(*widget_);
  menu_->set_has_arrow(false);
  menu_->set_halign(Gtk::Align::START);
}

void LargeText::enable_actions() {
  const bool selected = selection_.anchor != selection_.caret;
  const Glib::RefPtr<Gdk::ContentFormats> formats = widget_->get_clipboard()->get_formats();
  // Only the offered types are looked at, without reading the contents; formats may be null.
  const bool text_there = formats && formats->contain_gtype(G_TYPE_STRING);
  const auto enable = [this](const char* name, bool enabled) {
    // Names here go without the "memo." prefix and must be among those set_up_menu added.
    std::dynamic_pointer_cast<Gio::SimpleAction>(actions_->lookup_action(name))
        ->set_enabled(enabled);
  };
  enable("undo", document_.can_undo());
  enable("cut", selected);
  enable("copy", selected);
  enable("paste", text_there);
  enable("delete", selected);
  // Off when the text is empty or wholly selected in either direction: with 10 bytes, 0 to 10 and
  // 10 to 0 disable it, 0 to 4 does not.
  enable("select-all", document_.size_bytes() > 0 &&
                           (selection_.anchor != 0 || selection_.caret != document_.size_bytes()) &&
                           (selection_.caret != 0 || selection_.anchor != document_.size_bytes()));
}

// At the pointer, or at the caret when opened from the keyboard (x < 0).
void LargeText::show_menu(double x, double y) {
  Gdk::Rectangle at(static_cast<int>(x), static_cast<int>(y), 1, 1);
  if (x < 0) {
    // With no caret rectangle to be had, the menu opens at the top, by the side margin.
    at = caret_rectangle().value_or(Gdk::Rectangle(kSideMargin, 0, 1, 1));
  }
  menu_->set_pointing_to(at);
  menu_->popup();
}

}  // namespace filemap::memo::large
