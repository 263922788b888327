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

// Presses and releases one key with a modifier key held, or none (NoSymbol).
void press_key_held(Gtk::Window& window, unsigned keysym, KeySym modifier) {
  Display* display = x_display(window);
  const unsigned modifier_code = modifier == NoSymbol ? 0 : XKeysymToKeycode(display, modifier);
  const unsigned code = XKeysymToKeycode(display, keysym);
  if (modifier_code != 0) {
    send_key(display, modifier_code, true);
  }
  send_key(display, code, true);
  send_key(display, code, false);
  if (modifier_code != 0) {
    send_key(display, modifier_code, false);
  }
  // Once the server has answered, the key's events are in our queue.
  XSync(display, False);
  flush_events();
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
  press_key_held(window, keysym, shift ? XK_Shift_L : NoSymbol);
}

void press_key_with_control(Gtk::Window& window, unsigned keysym) {
  press_key_held(window, keysym, XK_Control_L);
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

void click_at(Gtk::Window& window, Gtk::Widget& widget, double x, double y) {
  graphene_point_t in_widget = GRAPHENE_POINT_INIT(static_cast<float>(x), static_cast<float>(y));
  graphene_point_t in_window{};
  if (gtk_widget_compute_point(widget.gobj(), GTK_WIDGET(window.gobj()), &in_widget, &in_window) ==
      FALSE) {
    ADD_FAILURE() << "the widget is not in the window";
    return;
  }
  // The window's surface starts where its frame's outside does, its contents further in.
  double surface_x = 0;
  double surface_y = 0;
  gtk_native_get_surface_transform(GTK_NATIVE(window.gobj()), &surface_x, &surface_y);
  const ScreenBox box = screen_box(window);
  Display* display = x_display(window);
  XTestFakeMotionEvent(display, -1, box.x + static_cast<int>(surface_x + in_window.x),
                       box.y + static_cast<int>(surface_y + in_window.y), CurrentTime);
  XTestFakeButtonEvent(display, Button1, True, CurrentTime);
  XTestFakeButtonEvent(display, Button1, False, CurrentTime);
  XSync(display, False);
  flush_events();
}

}  // namespace filemap::app::testing
