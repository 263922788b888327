/*
 * Builds a popover menu whose items reach their commands by action name: the constructor puts six
 * actions in a group on the owner widget, and the menu model refers to them through that group's
 * prefix. Enabling goes by name too, so an item greys out when its action is disabled. Paste alone
 * follows the clipboard, through its change signal, and is also rechecked whenever new state is
 * passed in.
 */
#include "memo/context_menu.h"

#include <giomm/menu.h>
#include <giomm/simpleaction.h>
#include <gtkmm/popovermenu.h>
#include <gtkmm/root.h>

#include <algorithm>
#include <utility>

#include "memo/barrier.h"

namespace filemap::memo {
namespace {

// An item's command as its action runs it, from GAction's "activate".
sigc::slot<void()> through_barrier(const char* where, std::function<void()> command) {
  // The slot holds its own copy of the command, so the MenuCommands need not outlive the
  // constructor.
  return [where, command = std::move(command)] { barrier(where, command); };
}

}  // namespace

ContextMenu::ContextMenu(Gtk::Widget& owner, const MenuCommands& commands)
    : owner_(owner), actions_(Gio::SimpleActionGroup::create()) {
  actions_->add_action("undo", through_barrier("memo menu: undo", commands.undo));
  actions_->add_action("cut", through_barrier("memo menu: cut", commands.cut));
  actions_->add_action("copy", through_barrier("memo menu: copy", commands.copy));
  actions_->add_action("paste", through_barrier("memo menu: paste", commands.paste));
  actions_->add_action("delete", through_barrier("memo menu: delete", commands.delete_selection));
  actions_->add_action("select-all", through_barrier("memo menu: select-all", commands.select_all));
  // This prefix and the names above form the items' targets: "undo" in group "memo" is "memo.undo"
  // below.
  owner_.insert_action_group("memo", actions_);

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

  popover_ = Gtk::make_managed<Gtk::PopoverMenu>(menu);
  popover_->set_parent(owner_);
  popover_->set_has_arrow(false);
  popover_->set_halign(Gtk::Align::START);
  // GTK 4.8 leaves the window's focus on the closed menu's item: keys would reach nothing.
  popover_->signal_closed().connect([this] {
    barrier("memo menu: closed", [&] {
      const Gtk::Root* root = owner_.get_root();
      const Gtk::Widget* focus = root != nullptr ? root->get_focus() : nullptr;
      // Focus that has already moved to a widget outside the popover stays there.
      if (focus == nullptr || focus == popover_ || focus->is_ancestor(*popover_)) {
        owner_.grab_focus();
      }
    });
  });

  clipboard_changed_ = owner_.get_clipboard()->signal_changed().connect(
      [this] { barrier("memo menu: clipboard changed", [&] { enable_paste(); }); });
  enable(MenuState{});
}

ContextMenu::~ContextMenu() {
  // The clipboard can outlive this menu, and the handler connected to it captures this.
  clipboard_changed_.disconnect();
  gtk_widget_insert_action_group(owner_.gobj(), "memo", nullptr);
  // A popover attached with set_parent must be detached by hand before its owner goes.
  popover_->unparent();
}

void ContextMenu::enable(const MenuState& state) {
  enable("undo", state.can_undo);
  enable("cut", state.selected);
  enable("copy", state.selected);
  enable("delete", state.selected);
  enable("select-all", state.can_select_all);
  enable_paste();
}

// The name must be one added in the constructor, since the lookup's result is used directly.
void ContextMenu::enable(const char* action, bool enabled) {
  std::dynamic_pointer_cast<Gio::SimpleAction>(actions_->lookup_action(action))
      ->set_enabled(enabled);
}

void ContextMenu::enable_paste() {
  const Glib::RefPtr<Gdk::ContentFormats> formats = owner_.get_clipboard()->get_formats();
  enable("paste", formats && formats->contain_gtype(G_TYPE_STRING));
}

void ContextMenu::show_at(const Gdk::Rectangle& at) {
  popover_->set_pointing_to(at);
  popover_->popup();
}

void ContextMenu::present() {
  popover_->present();
}

// Anchor and caret may come in either order: with size 10, anchor 10 and caret 0 give false,
// anchor 3 and caret 10 give true.
bool can_select_all(std::size_t size, std::size_t anchor, std::size_t caret) {
  // An empty text is all selected already.
  return std::min(anchor, caret) != 0 || std::max(anchor, caret) != size;
}

}  // namespace filemap::memo
