// The form's tab order. GTK 4.8 moves the focus by position on screen and has no focus chain to
// set, so Tab and Shift+Tab are taken before the focused control sees them.
#pragma once

#include <vector>

namespace Gtk {
class Widget;
class Window;
}  // namespace Gtk

namespace filemap::app {

// Tab goes to the next widget of the order that takes the focus (labels and panels do not),
// Shift+Tab to the one before, both round the end. A focus inside a widget (an entry's text)
// counts as that widget's.
void set_tab_order(Gtk::Window& window, std::vector<Gtk::Widget*> order);

}  // namespace filemap::app
