#include "app/toolkit/window_position.h"

#include <gdkmm/display.h>
#include <gdkmm/monitor.h>
#include <gtkmm/window.h>

#include <functional>

#include "memo/barrier.h"

// After gtkmm: Xlib's macros (None, Bool, Status) would clash with its names.
#include "app/toolkit/x11_window.h"

namespace filemap::app {
namespace {

// Before the window is mapped, so that it appears at its place at once; a window GTK has shown
// already (an alert dialog's) moves there now.
void when_realized_on_x11(Gtk::Window& window,
                          std::function<void(Gtk::Window&, Display*, ::Window)> place) {
  auto place_now = [&window, place = std::move(place)] {
    memo::barrier("window position: realize", [&] {
      if (const auto x11 = x11_window_of(window.get_surface()->gobj())) {
        place(window, x11->display, x11->id);
      }
    });
  };
  if (window.get_realized()) {
    place_now();
    return;
  }
  window.signal_realize().connect(place_now);
}

}  // namespace

void open_at(Gtk::Window& window, int left, int top) {
  when_realized_on_x11(window, [left, top](Gtk::Window&, Display* display, ::Window xid) {
    XMoveWindow(display, xid, left, top);
  });
}

void open_centred(Gtk::Window& window) {
  when_realized_on_x11(window, [](Gtk::Window& shown, Display* display, ::Window xid) {
    const auto monitor = shown.get_display()->get_monitor_at_surface(shown.get_surface());
    if (!monitor) {
      return;
    }
    Gdk::Rectangle screen;
    monitor->get_geometry(screen);
    int minimum = 0;
    int width = 0;
    int height = 0;
    int baseline = 0;
    shown.measure(Gtk::Orientation::HORIZONTAL, -1, minimum, width, baseline, baseline);
    shown.measure(Gtk::Orientation::VERTICAL, width, minimum, height, baseline, baseline);
    XMoveWindow(display, xid, screen.get_x() + (screen.get_width() - width) / 2,
                screen.get_y() + (screen.get_height() - height) / 2);
  });
}

}  // namespace filemap::app
