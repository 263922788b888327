// The memo's context menu, one for both views, as the platform's memo has it: "Отменить",
// "Вырезать", "Копировать", "Вставить", "Удалить", "Выделить все", each enabled only when it
// applies. Each view supplies what the items do and tells the menu what its state allows.
#pragma once

#include <gdkmm/rectangle.h>
#include <giomm/simpleactiongroup.h>
#include <gtkmm/popovermenu.h>

#include <functional>

namespace filemap::memo {

struct MenuCommands {
  std::function<void()> undo;
  std::function<void()> cut;
  std::function<void()> copy;
  std::function<void()> paste;
  std::function<void()> delete_selection;
  std::function<void()> select_all;
};

// What the view's state allows; "Вставить" follows the clipboard by itself.
struct MenuState {
  bool can_undo = false;
  bool selected = false;
  bool can_select_all = false;
};

class ContextMenu {
 public:
  // The menu is a popover of `owner`, which presents it again from its own allocation.
  ContextMenu(Gtk::Widget& owner, const MenuCommands& commands);
  ~ContextMenu();
  ContextMenu(const ContextMenu&) = delete;
  ContextMenu& operator=(const ContextMenu&) = delete;

  void enable(const MenuState& state);
  // Opens pointing at `at`, in the owner's coordinates.
  void show_at(const Gdk::Rectangle& at);
  void present();

 private:
  void enable(const char* action, bool enabled);
  void enable_paste();

  Gtk::Widget& owner_;
  Glib::RefPtr<Gio::SimpleActionGroup> actions_;
  Gtk::PopoverMenu* popover_ = nullptr;
  sigc::connection clipboard_changed_;
};

// Whether the text [0, size) is not all selected already, for "Выделить все".
[[nodiscard]] bool can_select_all(std::size_t size, std::size_t anchor, std::size_t caret);

}  // namespace filemap::memo
