#include "x_server.h"

#include "form_harness.h"

// After gtkmm: Xlib's macros would clash with its names.
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gdk/x11/gdkx.h>

namespace filemap::app::testing {
namespace {

Display* x_display(Gtk::Window& window) {
  return gdk_x11_display_get_xdisplay(window.get_display()->gobj());
}

void send_key(Display* display, unsigned keycode, bool press) {
  XTestFakeKeyEvent(display, keycode, press ? True : False, CurrentTime);
}

}  // namespace

bool focus_window(Gtk::Window& window) {
  Display* display = x_display(window);
  XSetInputFocus(display, gdk_x11_surface_get_xid(window.get_surface()->gobj()), RevertToParent,
                 CurrentTime);
  XSync(display, False);
  return run_until([&window] { return window.is_active(); });
}

void press_key(Gtk::Window& window, unsigned keysym, bool shift) {
  Display* display = x_display(window);
  const unsigned shift_code = XKeysymToKeycode(display, XK_Shift_L);
  const unsigned code = XKeysymToKeycode(display, keysym);
  if (shift) {
    send_key(display, shift_code, true);
  }
  send_key(display, code, true);
  send_key(display, code, false);
  if (shift) {
    send_key(display, shift_code, false);
  }
  // Once the server has answered, the key's events are in our queue.
  XSync(display, False);
  flush_events();
}

void type_text(Gtk::Window& window, std::string_view ascii) {
  Display* display = x_display(window);
  for (const char c : ascii) {
    // Printable ASCII characters are their own keysyms.
    const auto keysym = static_cast<KeySym>(static_cast<unsigned char>(c));
    const KeyCode code = XKeysymToKeycode(display, keysym);
    press_key(window, keysym, XkbKeycodeToKeysym(display, code, 0, 0) != keysym);
  }
}

ScreenBox screen_box(Gtk::Window& window) {
  Display* display = x_display(window);
  const ::Window xid = gdk_x11_surface_get_xid(window.get_surface()->gobj());
  ScreenBox box{};
  ::Window child = 0;
  XTranslateCoordinates(display, xid, DefaultRootWindow(display), 0, 0, &box.x, &box.y, &child);
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, xid, &attributes);
  box.width = attributes.width;
  box.height = attributes.height;
  return box;
}

}  // namespace filemap::app::testing
