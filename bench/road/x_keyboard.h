// A user's keyboard on the road: real key presses through the X server (XTest), which go through
// GTK's whole key handling, input method included; and the window resized from outside. Include
// it after gtkmm: Xlib's macros would clash with its names.
#pragma once

#include <gtkmm/window.h>

#include "tests/support/x11_handles.h"

namespace filemap::bench::road {

class XKeyboard {
 public:
  // Gives the window the input focus (no window manager does) and waits until GTK sees it.
  explicit XKeyboard(Gtk::Window& window);

  void type_letter();
  void press_control_end();
  // A key (an X keysym) with Ctrl held.
  void press_with_control(unsigned long keysym);
  void resize(int width, int height);

 private:
  void press(unsigned long keysym, bool down);

  Display* display_;
  ::Window window_;
};

}  // namespace filemap::bench::road
