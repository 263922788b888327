/*
 * Turns calls into fake keyboard and pointer input through XTest and lets GTK handle it before
 * returning. The input functions take the X display from their window, send the events and call
 * deliver, which syncs with the server and then flushes GTK's events. The pointer functions all
 * start with move_pointer, which turns a widget point into a screen position. The events carry no
 * target window: keys go to whichever window has the input focus, so focus_window has to come
 * before press_key and type_text.
 */
#include "x_server.h"

#include <cmath>
#include <cstdlib>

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

// Holds the modifier keys down for as long as it lives.
class HeldModifiers {
 public:
  HeldModifiers(Display* display, unsigned modifiers) : display_(display) {
    // With both flags set, Control goes into slot 0 and Shift into slot 1; with neither, count_
    // stays 0 and no key is sent.
    if ((modifiers & kControl) != 0) {
      codes_[count_++] = XKeysymToKeycode(display, XK_Control_L);
    }
    if ((modifiers & kShift) != 0) {
      codes_[count_++] = XKeysymToKeycode(display, XK_Shift_L);
    }
    for (int i = 0; i < count_; ++i) {
      send_key(display_, codes_[i], true);
    }
  }
  ~HeldModifiers() {
    // Lets the keys go in the reverse order of pressing: a count_ of 2 gives index 1, then 0.
    for (int i = count_; i-- > 0;) {
      send_key(display_, codes_[i], false);
    }
  }
  HeldModifiers(const HeldModifiers&) = delete;
  HeldModifiers& operator=(const HeldModifiers&) = delete;

 private:
  Display* display_;
  // One slot for each modifier the constructor tests; another modifier needs a longer array.
  unsigned codes_[2] = {};
  int count_ = 0;
};

// Once the server has answered, the events are in our queue.
void deliver(Display* display) {
  // False keeps the events that arrive during the sync in the queue for flush_events; True would
  // discard them.
  XSync(display, False);
  flush_events();
}

void send_button(Display* display, Button button, bool press) {
  XTestFakeButtonEvent(display, static_cast<unsigned>(button), press ? True : False, CurrentTime);
}

}  // namespace

bool focus_window(Gtk::Window& window) {
  Display* display = x_display(window);
  XSetInputFocus(display, gdk_x11_surface_get_xid(window.get_surface()->gobj()), RevertToParent,
                 CurrentTime);
  XSync(display, False);
  return run_until([&window] { return window.is_active(); });
}

void press_key(Gtk::Window& window, unsigned keysym, unsigned modifiers) {
  Display* display = x_display(window);
  const unsigned code = XKeysymToKeycode(display, keysym);
  {
    // The inner block ends before deliver, so the modifier releases are sent and handled along
    // with the key.
    const HeldModifiers held(display, modifiers);
    send_key(display, code, true);
    send_key(display, code, false);
  }
  deliver(display);
}

void type_text(Gtk::Window& window, std::string_view ascii) {
  Display* display = x_display(window);
  for (const char c : ascii) {
    // Printable ASCII characters are their own keysyms.
    const auto keysym = static_cast<KeySym>(static_cast<unsigned char>(c));
    const KeyCode code = XKeysymToKeycode(display, keysym);
    // Shift is needed when the plain key gives another symbol: on a US layout the key for 'A'
    // gives 'a' unshifted, so kShift is passed, while 'a' matches and gets none.
    press_key(window, keysym,
              XkbKeycodeToKeysym(display, code, 0, 0) != keysym ? kShift : kNoModifier);
  }
}

ScreenBox screen_box(Gtk::Window& window) {
  Display* display = x_display(window);
  const ::Window xid = gdk_x11_surface_get_xid(window.get_surface()->gobj());
  ScreenBox box{};
  ::Window child = 0;
  // Asks for the window's corner in root coordinates, because the x and y of XWindowAttributes are
  // relative to the parent window.
  XTranslateCoordinates(display, xid, DefaultRootWindow(display), 0, 0, &box.x, &box.y, &child);
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, xid, &attributes);
  box.width = attributes.width;
  box.height = attributes.height;
  return box;
}

void move_pointer(Gtk::Window& window, Gtk::Widget& widget, WidgetPoint point) {
  double x = 0;
  double y = 0;
  if (!widget.translate_coordinates(window, point.x, point.y, x, y)) {
    ADD_FAILURE() << "the widget is not in the window";
    return;
  }
  // Where the window's own drawing starts in its surface (after any shadow GTK draws).
  double surface_x = 0;
  double surface_y = 0;
  window.get_surface_transform(surface_x, surface_y);
  x += surface_x;
  y += surface_y;
  Display* display = x_display(window);
  const ScreenBox box = screen_box(window);
  // Screen -1 is the one the pointer is on. With box.x 100, a widget offset of 10.4 and a surface
  // offset of 5, the pointer goes to 100 + 15 = 115.
  XTestFakeMotionEvent(display, -1, box.x + static_cast<int>(std::lround(x)),
                       box.y + static_cast<int>(std::lround(y)), CurrentTime);
  deliver(display);
}

void click_at(Gtk::Window& window, Gtk::Widget& widget, WidgetPoint point, Button button, int count,
              unsigned modifiers) {
  move_pointer(window, widget, point);
  Display* display = x_display(window);
  const HeldModifiers held(display, modifiers);
  // Presses sent together, well within the double-click time, count as one multiple click.
  for (int i = 0; i < count; ++i) {
    send_button(display, button, true);
    send_button(display, button, false);
  }
  deliver(display);
}

void drag(Gtk::Window& window, Gtk::Widget& widget, WidgetPoint from, WidgetPoint to) {
  move_pointer(window, widget, from);
  Display* display = x_display(window);
  send_button(display, Button::kLeft, true);
  // GTK gets the press while the pointer is still at `from`, so the drag starts there.
  deliver(display);
  constexpr int kSteps = 8;
  for (int step = 1; step <= kSteps; ++step) {
    // From 0 to 80 the stops are 10, 20 and so on up to 80, which is `to`. Each motion is
    // delivered before the next is sent.
    move_pointer(
        window, widget,
        {from.x + (to.x - from.x) * step / kSteps, from.y + (to.y - from.y) * step / kSteps});
  }
  send_button(display, Button::kLeft, false);
  deliver(display);
}

void turn_wheel(Gtk::Window& window, Gtk::Widget& widget, WidgetPoint point, int notches) {
  move_pointer(window, widget, point);
  Display* display = x_display(window);
  // X reports a wheel notch as a click of button 4 (up) or 5 (down).
  const unsigned wheel = notches > 0 ? 5 : 4;
  // The sign only picks the button: -3 gives three clicks of button 4, and 0 just moves the
  // pointer.
  for (int i = 0; i < std::abs(notches); ++i) {
    XTestFakeButtonEvent(display, wheel, True, CurrentTime);
    XTestFakeButtonEvent(display, wheel, False, CurrentTime);
  }
  deliver(display);
}

}  // namespace filemap::app::testing
