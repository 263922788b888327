/*
 * Turns calls on GTK widgets into fake XTest key, button and motion events, then runs the main
 * loop until nothing is pending. A point in a widget goes through its native's surface to root
 * window coordinates before the pointer moves; a keysym goes to a key code, with the modifiers
 * held around it. Keys reach whichever window has the X focus, as the window argument only gives
 * the display, so focus_window comes before press_key and type_text.
 */
#include "tests/memo/x_input.h"

#include <glib.h>

#include <array>

#include "tests/support/main_loop.h"

// After gtkmm: Xlib's macros would clash with its names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gdk/x11/gdkx.h>

namespace filemap::memo::testing {
namespace {

Display* x_display(Gtk::Widget& widget) {
  return gdk_x11_display_get_xdisplay(widget.get_display()->gobj());
}

void settle(Display* display) {
  // Once the server has answered, the events are in our queue.
  XSync(display, False);
  filemap::testing::flush_events();
}

// Called in pairs with the same mask, first to press and then to release: a modifier left down
// would carry over to later keys and clicks.
void hold_modifiers(Display* display, unsigned modifiers, bool press) {
  if ((modifiers & kControl) != 0) {
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Control_L), press ? True : False,
                      CurrentTime);
  }
  if ((modifiers & kShift) != 0) {
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Shift_L), press ? True : False,
                      CurrentTime);
  }
}

// A key code with nothing on it, for keysyms the keyboard map lacks.
KeyCode spare_key(Display* display, KeySym keysym) {
  int low = 0;
  int high = 0;
  XDisplayKeycodes(display, &low, &high);
  int per_code = 0;
  // One flat array with per_code keysyms for each code from low on: with low 8 and per_code 7, the
  // keysyms of code 10 are at 14 to 20.
  KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(low), high - low + 1, &per_code);
  KeyCode spare = 0;
  for (int code = high; code >= low && spare == 0; --code) {
    bool empty = true;
    for (int i = 0; i < per_code; ++i) {
      empty = empty && map[(code - low) * per_code + i] == NoSymbol;
    }
    if (empty) {
      spare = static_cast<KeyCode>(code);
    }
  }
  XFree(map);
  // The same keysym without and with Shift, so that a held Shift does not change what the key
  // gives.
  std::array<KeySym, 2> symbols{keysym, keysym};
  XChangeKeyboardMapping(display, spare, 2, symbols.data(), 1);
  settle(display);
  // GTK reads the new map when the server tells it of the change.
  filemap::testing::run_until([] { return false; }, std::chrono::milliseconds(50));
  return spare;
}

// Where the widget's point is on the screen.
void screen_point(Gtk::Widget& widget, double x, double y, int& screen_x, int& screen_y) {
  auto* native = gtk_widget_get_native(widget.gobj());
  graphene_point_t in_widget = GRAPHENE_POINT_INIT(static_cast<float>(x), static_cast<float>(y));
  graphene_point_t in_native{};
  if (gtk_widget_compute_point(widget.gobj(), GTK_WIDGET(native), &in_widget, &in_native) == 0) {
    in_native = in_widget;
  }
  double surface_x = 0;
  double surface_y = 0;
  // The native's content can start some way into its surface, past a shadow GTK draws itself. X
  // knows only the surface's window, so this offset is added first; the sum is cut to whole
  // pixels, 10 + 14.5 becoming 24.
  gtk_native_get_surface_transform(native, &surface_x, &surface_y);
  Display* display = x_display(widget);
  const ::Window xid = gdk_x11_surface_get_xid(gtk_native_get_surface(native));
  ::Window child = 0;
  XTranslateCoordinates(display, xid, DefaultRootWindow(display),
                        static_cast<int>(in_native.x + surface_x),
                        static_cast<int>(in_native.y + surface_y), &screen_x, &screen_y, &child);
}

void move_pointer(Gtk::Widget& widget, double x, double y) {
  int screen_x = 0;
  int screen_y = 0;
  screen_point(widget, x, y, screen_x, screen_y);
  Display* display = x_display(widget);
  XTestFakeMotionEvent(display, -1, screen_x, screen_y, CurrentTime);
  settle(display);
}

}  // namespace

bool focus_window(Gtk::Window& window) {
  Display* display = x_display(window);
  // The window must be mapped by now: X answers a focus request for a window that is not viewable
  // with an error.
  XSetInputFocus(display, gdk_x11_surface_get_xid(window.get_surface()->gobj()), RevertToParent,
                 CurrentTime);
  XSync(display, False);
  return filemap::testing::run_until([&window] { return window.is_active(); });
}

void press_key(Gtk::Window& window, unsigned keysym, unsigned modifiers) {
  Display* display = x_display(window);
  KeyCode code = XKeysymToKeycode(display, keysym);
  if (code == 0) {
    code = spare_key(display, keysym);
  } else if (XkbKeycodeToKeysym(display, code, 0, 0) != keysym &&
             XkbKeycodeToKeysym(display, code, 0, 1) == keysym) {
    // The keysym is only on the key's shifted level, so Shift must be held: where A and a share a
    // key, the bare key would give a.
    modifiers |= kShift;
  }
  hold_modifiers(display, modifiers, true);
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XTestFakeKeyEvent(display, code, False, CurrentTime);
  hold_modifiers(display, modifiers, false);
  settle(display);
}

void type_text(Gtk::Window& window, std::string_view utf8) {
  const char* at = utf8.data();
  const char* end = utf8.data() + utf8.size();
  while (at < end) {
    const gunichar character = g_utf8_get_char(at);
    // Printable ASCII characters are their own keysyms; é (U+00E9) becomes 0x10000E9. The text
    // must be valid UTF-8, which GLib's decoding does not check here.
    const unsigned keysym = character < 0x80 ? character : 0x1000000U + character;
    press_key(window, character == '\n' ? XK_Return : keysym);
    at = g_utf8_next_char(at);
  }
}

void click(Gtk::Widget& widget, double x, double y, unsigned button, int count,
           unsigned modifiers) {
  move_pointer(widget, x, y);
  Display* display = x_display(widget);
  hold_modifiers(display, modifiers, true);
  // The modifiers stay down over all the clicks. Each click is handled before the next is sent, so
  // a double click also depends on the handlers being quick.
  for (int i = 0; i < count; ++i) {
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    XTestFakeButtonEvent(display, button, False, CurrentTime);
    settle(display);
  }
  hold_modifiers(display, modifiers, false);
  settle(display);
}

void drag(Gtk::Widget& widget, double from_x, double from_y, double to_x, double to_y,
          bool release) {
  move_pointer(widget, from_x, from_y);
  Display* display = x_display(widget);
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  settle(display);
  constexpr int kSteps = 8;
  // Equal steps that end on the target: from 0 to 80 the pointer stops at 10, 20 and so on up to
  // 80. GTK thus sees motion on the way, as a drag gesture needs to start.
  for (int i = 1; i <= kSteps; ++i) {
    move_pointer(widget, from_x + (to_x - from_x) * i / kSteps,
                 from_y + (to_y - from_y) * i / kSteps);
  }
  // Without this the button stays down on the server until release_button is called.
  if (release) {
    release_button(widget);
  }
}

void release_button(Gtk::Widget& widget, unsigned button) {
  Display* display = x_display(widget);
  XTestFakeButtonEvent(display, button, False, CurrentTime);
  settle(display);
}

}  // namespace filemap::memo::testing
