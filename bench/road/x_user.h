// A user's mouse and keys on a window, from outside: XTest clicks at a widget's place on the
// screen and XTest key presses with the input focus, which go through GTK's whole event handling
// in the order the server had them. Each returns once GTK has taken the release from the server,
// not once it has done what the event asks: a click or key that waits behind work is the user's
// too. Xlib stays out of the header: its macros (Button1 and on) would clash with Form1's names.
#pragma once

#include <gtkmm/window.h>

namespace filemap::bench::road {

class XUser {
 public:
  // Gives the window the input focus (no window manager does) and waits until GTK sees it.
  explicit XUser(Gtk::Window& window);

  // A left click in the middle of the widget, which is shown in the window.
  void click(Gtk::Widget& widget);
  // The key (a GDK_KEY_* value, which is its X keysym), with Ctrl held where asked.
  void press(unsigned long keysym, bool control = false);

 private:
  Gtk::Window& window_;
};

}  // namespace filemap::bench::road
