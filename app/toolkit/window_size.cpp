#include "app/toolkit/window_size.h"

#include <gtkmm/window.h>

#include <algorithm>

#include "memo/barrier.h"

namespace filemap::app {
namespace {

int natural_height(Gtk::Widget& widget, int width) {
  int minimum = 0;
  int natural = 0;
  int baseline = 0;
  widget.measure(Gtk::Orientation::VERTICAL, width, minimum, natural, baseline, baseline);
  return natural;
}

// GTK's own title bar, or one the window was given: the part of the window that carries the
// style class GTK gives its title bar.
int title_bar_height(Gtk::Window& window, int width) {
  for (Gtk::Widget* part = window.get_first_child(); part != nullptr;
       part = part->get_next_sibling()) {
    if (part != window.get_child() && part->has_css_class("titlebar")) {
      return natural_height(*part, width);
    }
  }
  return 0;
}

}  // namespace

void open_with_outer_size(Gtk::Window& window, Gtk::Widget& controls, int width, int height) {
  // GTK decides on its decorations when it realizes the window, before it first sizes it.
  window.signal_realize().connect([&window, &controls, width, height] {
    memo::barrier("form: its outer size", [&window, &controls, width, height] {
      if (!window.has_css_class("csd")) {
        return;
      }
      // The default size so far is the client area's, as the form describes it.
      int client_width = 0;
      int client_height = 0;
      window.get_default_size(client_width, client_height);
      const int kept = std::min(client_height, natural_height(controls, width));
      window.set_default_size(width, std::max(height, title_bar_height(window, width) + kept));
    });
  });
}

}  // namespace filemap::app
