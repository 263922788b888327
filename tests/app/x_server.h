// The test's X server: real key presses (XTest), as a user's keyboard makes them, which reach the
// window that has the input focus and go through GTK's whole key handling; and where a window is.
#pragma once

#include <gtkmm/window.h>

#include <string_view>

namespace filemap::app::testing {

// Gives the window the X input focus (there is no window manager to do it) and waits until GTK
// sees it active.
bool focus_window(Gtk::Window& window);

// Presses and releases one key (a GDK_KEY_* value), with Shift held if asked, and runs the main
// loop until GTK has handled it.
void press_key(Gtk::Window& window, unsigned keysym, bool shift = false);

// Presses and releases one key with Ctrl held, and runs the main loop until GTK has handled it.
void press_key_with_control(Gtk::Window& window, unsigned keysym);

// Types printable ASCII key by key.
void type_text(Gtk::Window& window, std::string_view ascii);

// The window's place and size on the screen.
struct ScreenBox {
  int x;
  int y;
  int width;
  int height;
};
ScreenBox screen_box(Gtk::Window& window);

// Moves the pointer to a point of a widget of the window (in the widget's own coordinates) and
// clicks the left button there, and runs the main loop until GTK has handled it.
void click_at(Gtk::Window& window, Gtk::Widget& widget, double x, double y);

}  // namespace filemap::app::testing
