#include "app/toolkit/tab_order.h"

#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/window.h>

namespace filemap::app {
namespace {

void move_focus(Gtk::Window& window, const std::vector<Gtk::Widget*>& order, bool backward) {
  const std::size_t count = order.size();
  const Gtk::Widget* focus = window.get_focus();
  // With the focus outside the order, Tab starts at its first widget and Shift+Tab at its last.
  std::size_t from = backward ? 0 : count - 1;
  for (std::size_t i = 0; i < count; ++i) {
    if (focus != nullptr && (focus == order[i] || focus->is_ancestor(*order[i]))) {
      from = i;
    }
  }
  for (std::size_t step = 1; step <= count; ++step) {
    const std::size_t next = backward ? (from + count - step) % count : (from + step) % count;
    if (order[next]->grab_focus()) {
      return;
    }
  }
}

}  // namespace

void set_tab_order(Gtk::Window& window, std::vector<Gtk::Widget*> order) {
  auto keys = Gtk::EventControllerKey::create();
  keys->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
  keys->signal_key_pressed().connect(
      [&window, order = std::move(order)](guint keyval, guint, Gdk::ModifierType state) {
        if (keyval != GDK_KEY_Tab && keyval != GDK_KEY_KP_Tab && keyval != GDK_KEY_ISO_Left_Tab) {
          return false;
        }
        // X11 reports Shift+Tab as ISO_Left_Tab, other backends as Tab with Shift held.
        const bool backward = keyval == GDK_KEY_ISO_Left_Tab ||
                              (state & Gdk::ModifierType::SHIFT_MASK) != Gdk::ModifierType{};
        // Ctrl+Tab belongs to the focused control: the memo types a tab character for it.
        if (!backward && (state & Gdk::ModifierType::CONTROL_MASK) != Gdk::ModifierType{}) {
          return false;
        }
        // The window's own key handling, which we pass over, would turn the focus ring on.
        window.set_focus_visible(true);
        move_focus(window, order, backward);
        return true;
      },
      false);
  window.add_controller(keys);
}

}  // namespace filemap::app
