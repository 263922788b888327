/*
 * Turns each call into X requests on the window's own display connection. The constructor has to
 * win the focus first, since fake keys go to whatever window holds it. Key and resize calls end in
 * a flush and do not wait for GTK, so their effect shows once the main loop runs.
 */
#include "road/x_keyboard.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "road/road.h"

namespace filemap::bench::road {

XKeyboard::XKeyboard(Gtk::Window& window)
    : display_(filemap::testing::x_display_of(window.get_display()->gobj())),
      window_(filemap::testing::x_window_of(window.get_surface()->gobj())) {
  XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
  XSync(display_, False);
  if (!run_until([&window] { return window.is_active(); })) {
    fail("the window did not get the input focus");
  }
}

void XKeyboard::press(unsigned long keysym, bool down) {
  XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, keysym), down ? True : False, CurrentTime);
}

void XKeyboard::type_letter() {
  press(XK_a, true);
  press(XK_a, false);
  XFlush(display_);
}

void XKeyboard::press_control_end() {
  press_with_control(XK_End);
}

// Ctrl goes down first and up last, so both of the key's events carry it; left down, it would
// modify the next letter typed.
void XKeyboard::press_with_control(unsigned long keysym) {
  press(XK_Control_L, true);
  press(keysym, true);
  press(keysym, false);
  press(XK_Control_L, false);
  XFlush(display_);
}

void XKeyboard::resize(int width, int height) {
  XResizeWindow(display_, window_, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XFlush(display_);
}

}  // namespace filemap::bench::road
