#include "tests/support/x_input.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "tests/support/main_loop.h"
#include "tests/support/widget_tree.h"

// After gtkmm: Xlib's macros would clash with its names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "tests/support/x11_handles.h"

namespace filemap::testing {
namespace {

Display* x_display(Gtk::Widget& widget) {
  return x_display_of(widget.get_display()->gobj());
}

void send_key(Display* display, unsigned keycode, bool press) {
  XTestFakeKeyEvent(display, keycode, press ? True : False, CurrentTime);
}

void send_button(Display* display, unsigned button, bool press) {
  XTestFakeButtonEvent(display, button, press ? True : False, CurrentTime);
}

// Holds the modifier keys down for as long as it lives.
class HeldModifiers {
 public:
  HeldModifiers(Display* display, unsigned modifiers) : display_(display) {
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
    for (int i = count_; i-- > 0;) {
      send_key(display_, codes_[i], false);
    }
  }
  HeldModifiers(const HeldModifiers&) = delete;
  HeldModifiers& operator=(const HeldModifiers&) = delete;

 private:
  Display* display_;
  std::array<unsigned, 2> codes_{};
  int count_ = 0;
};

// Counts the events GTK takes from the X server that match, on any of its windows, for as long
// as it lives: GDK emits a surface's "event" for each one it hands to GTK, after which GTK has
// handled it by the time the main loop comes back to the test. A button released over a drag and
// drop goes to the drag instead, which ends: that counts as the release seen.
class SeenEvents {
 public:
  explicit SeenEvents(std::function<bool(GdkEvent*)> matches, bool drag_may_take_it = false)
      : matches_(std::move(matches)) {
    hook(g_signal_lookup("event", GDK_TYPE_SURFACE), &SeenEvents::see);
    if (drag_may_take_it) {
      // Its signals exist once the class does, which the first drag makes.
      static const gpointer drag_class = g_type_class_ref(GDK_TYPE_DRAG);
      static_cast<void>(drag_class);
      for (const char* ending : {"dnd-finished", "cancel"}) {
        hook(g_signal_lookup(ending, GDK_TYPE_DRAG), &SeenEvents::see_drag_end);
      }
    }
  }
  ~SeenEvents() {
    for (const auto& [signal, hook] : hooks_) {
      g_signal_remove_emission_hook(signal, hook);
    }
  }
  SeenEvents(const SeenEvents&) = delete;
  SeenEvents& operator=(const SeenEvents&) = delete;

  // Once the server has answered, the events are on their way to GTK; waits until it has had
  // `count` of them, and runs what they set going.
  bool wait_for(Display* display, int count) {
    XSync(display, False);
    const bool seen = run_until([this, count] { return seen_ >= count; });
    flush_events();
    return seen;
  }

 private:
  static gboolean see(GSignalInvocationHint* /*hint*/, guint n_values, const GValue* values,
                      gpointer data) noexcept {
    auto* self = static_cast<SeenEvents*>(data);
    if (n_values >= 2 && self->matches_(static_cast<GdkEvent*>(g_value_get_pointer(&values[1])))) {
      ++self->seen_;
    }
    return TRUE;
  }

  static gboolean see_drag_end(GSignalInvocationHint* /*hint*/, guint /*n_values*/,
                               const GValue* /*values*/, gpointer data) noexcept {
    ++static_cast<SeenEvents*>(data)->seen_;
    return TRUE;
  }

  void hook(guint signal, GSignalEmissionHook function) {
    hooks_.emplace_back(signal, g_signal_add_emission_hook(signal, 0, function, this, nullptr));
  }

  std::function<bool(GdkEvent*)> matches_;
  std::vector<std::pair<guint, gulong>> hooks_;
  int seen_ = 0;
};

// Motion to where the pointer already is makes no event: what was sent is in our queue once the
// server has answered, and GTK takes it from there.
void deliver(Display* display) {
  XSync(display, False);
  flush_events();
}

// The keys the tests put keysyms on, the longest unchanged first.
std::deque<KeyCode>& spare_keys() {
  static std::deque<KeyCode> keys;
  return keys;
}

// A key code with nothing on it; 0 when every code has a keysym.
KeyCode empty_key(Display* display) {
  int low = 0;
  int high = 0;
  XDisplayKeycodes(display, &low, &high);
  int per_code = 0;
  KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(low), high - low + 1, &per_code);
  KeyCode empty = 0;
  for (int code = high; code >= low && empty == 0; --code) {
    bool nothing = true;
    for (int i = 0; i < per_code; ++i) {
      nothing = nothing && map[(code - low) * per_code + i] == NoSymbol;
    }
    if (nothing) {
      empty = static_cast<KeyCode>(code);
    }
  }
  XFree(map);
  return empty;
}

bool gtk_maps(GdkDisplay* display, KeySym keysym, KeyCode code) {
  GdkKeymapKey* keys = nullptr;
  int count = 0;
  bool found = false;
  if (gdk_display_map_keyval(display, static_cast<guint>(keysym), &keys, &count)) {
    for (int i = 0; i < count; ++i) {
      found = found || keys[i].keycode == code;
    }
  }
  g_free(keys);
  return found;
}

// Puts the keysym on a key with nothing on it, or on the spare key unchanged the longest once
// none is left, and waits until GTK reads the new map.
KeyCode spare_key(Gtk::Window& window, KeySym keysym) {
  Display* display = x_display(window);
  auto& spares = spare_keys();
  KeyCode code = empty_key(display);
  if (code == 0) {
    if (spares.empty()) {
      ADD_FAILURE() << "the keyboard map has no key to spare";
      return 0;
    }
    code = spares.front();
    spares.pop_front();
  }
  spares.push_back(code);
  std::array<KeySym, 2> symbols{keysym, keysym};
  XChangeKeyboardMapping(display, code, 2, symbols.data(), 1);
  XSync(display, False);
  // GTK reads the new map when the server tells it of the change.
  if (!run_until([&] { return gtk_maps(window.get_display()->gobj(), keysym, code); })) {
    ADD_FAILURE() << "GTK never saw keysym " << keysym << " on key " << int{code};
  }
  return code;
}

}  // namespace

bool focus_window(Gtk::Window& window) {
  Display* display = x_display(window);
  XSetInputFocus(display, x_window_of(window.get_surface()->gobj()), RevertToParent, CurrentTime);
  XSync(display, False);
  return run_until([&window] { return window.is_active(); });
}

namespace {

// Sends the key's press and release; waits until GTK has had the one of `awaited` type.
void send_key_to_gtk(Gtk::Window& window, unsigned keysym, unsigned modifiers,
                     GdkEventType awaited) {
  Display* display = x_display(window);
  KeyCode code = XKeysymToKeycode(display, keysym);
  if (code == 0) {
    code = spare_key(window, keysym);
  } else if (XkbKeycodeToKeysym(display, code, 0, 0) != keysym &&
             XkbKeycodeToKeysym(display, code, 0, 1) == keysym) {
    modifiers |= kShift;
  }
  SeenEvents handled([code, awaited](GdkEvent* event) {
    return gdk_event_get_event_type(event) == awaited && gdk_key_event_get_keycode(event) == code;
  });
  {
    const HeldModifiers held(display, modifiers);
    send_key(display, code, true);
    send_key(display, code, false);
  }
  if (!handled.wait_for(display, 1)) {
    ADD_FAILURE() << "GTK never had key " << keysym << ": no window of it has the focus";
  }
}

}  // namespace

void press_key(Gtk::Window& window, unsigned keysym, unsigned modifiers) {
  send_key_to_gtk(window, keysym, modifiers, GDK_KEY_RELEASE);
}

void press_closing_key(Gtk::Window& window, unsigned keysym) {
  send_key_to_gtk(window, keysym, kNoModifier, GDK_KEY_PRESS);
}

void type_text(Gtk::Window& window, std::string_view utf8) {
  const char* at = utf8.data();
  const char* end = utf8.data() + utf8.size();
  while (at < end) {
    const gunichar character = g_utf8_get_char(at);
    // Printable ASCII characters are their own keysyms.
    const unsigned keysym = character < 0x80 ? character : 0x1000000U + character;
    press_key(window, character == '\n' ? XK_Return : keysym);
    at = g_utf8_next_char(at);
  }
}

ScreenBox screen_box(Gtk::Window& window) {
  Display* display = x_display(window);
  const ::Window xid = x_window_of(window.get_surface()->gobj());
  ScreenBox box{};
  ::Window child = 0;
  XTranslateCoordinates(display, xid, DefaultRootWindow(display), 0, 0, &box.x, &box.y, &child);
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, xid, &attributes);
  box.width = attributes.width;
  box.height = attributes.height;
  return box;
}

bool resize_window(Gtk::Window& window, int width, int height) {
  Display* display = x_display(window);
  GdkSurface* surface = window.get_surface()->gobj();
  XResizeWindow(display, x_window_of(surface), static_cast<unsigned>(width),
                static_cast<unsigned>(height));
  XSync(display, False);
  return run_until([&] {
           return gdk_surface_get_width(surface) == width &&
                  gdk_surface_get_height(surface) == height;
         }) &&
         settle_frames(1);
}

void move_pointer(Gtk::Window& window, Gtk::Widget& widget, WidgetPoint point) {
  const graphene_point_t in_widget{static_cast<float>(point.x), static_cast<float>(point.y)};
  graphene_point_t in_window;
  if (!gtk_widget_compute_point(widget.gobj(), GTK_WIDGET(window.gobj()), &in_widget, &in_window)) {
    ADD_FAILURE() << "the widget is not in the window";
    return;
  }
  double x = in_window.x;
  double y = in_window.y;
  // Where the window's own drawing starts in its surface (after any shadow GTK draws).
  double surface_x = 0;
  double surface_y = 0;
  window.get_surface_transform(surface_x, surface_y);
  x += surface_x;
  y += surface_y;
  Display* display = x_display(window);
  const ScreenBox box = screen_box(window);
  XTestFakeMotionEvent(display, -1, box.x + static_cast<int>(std::lround(x)),
                       box.y + static_cast<int>(std::lround(y)), CurrentTime);
  deliver(display);
}

namespace {

SeenEvents button_releases(Button button) {
  return SeenEvents(
      [button](GdkEvent* event) {
        return gdk_event_get_event_type(event) == GDK_BUTTON_RELEASE &&
               gdk_button_event_get_button(event) == static_cast<unsigned>(button);
      },
      true);
}

}  // namespace

void click_at(Gtk::Window& window, Gtk::Widget& widget, WidgetPoint point, Button button, int count,
              unsigned modifiers) {
  move_pointer(window, widget, point);
  Display* display = x_display(window);
  SeenEvents released = button_releases(button);
  {
    const HeldModifiers held(display, modifiers);
    // Presses sent together, well within the double-click time, count as one multiple click.
    for (int i = 0; i < count; ++i) {
      send_button(display, static_cast<unsigned>(button), true);
      send_button(display, static_cast<unsigned>(button), false);
    }
  }
  if (!released.wait_for(display, count)) {
    ADD_FAILURE() << "GTK never had the click";
  }
}

void drag(Gtk::Window& window, Gtk::Widget& widget, WidgetPoint from, WidgetPoint to,
          bool release) {
  move_pointer(window, widget, from);
  Display* display = x_display(window);
  send_button(display, static_cast<unsigned>(Button::kLeft), true);
  deliver(display);
  constexpr int kSteps = 8;
  for (int step = 1; step <= kSteps; ++step) {
    move_pointer(
        window, widget,
        {from.x + (to.x - from.x) * step / kSteps, from.y + (to.y - from.y) * step / kSteps});
  }
  if (release) {
    release_button(window);
  }
}

void press_button(Gtk::Window& window, Gtk::Widget& widget, WidgetPoint point, Button button) {
  move_pointer(window, widget, point);
  Display* display = x_display(window);
  SeenEvents pressed([button](GdkEvent* event) {
    return gdk_event_get_event_type(event) == GDK_BUTTON_PRESS &&
           gdk_button_event_get_button(event) == static_cast<unsigned>(button);
  });
  send_button(display, static_cast<unsigned>(button), true);
  if (!pressed.wait_for(display, 1)) {
    ADD_FAILURE() << "GTK never had the press";
  }
}

void release_button(Gtk::Window& window, Button button) {
  Display* display = x_display(window);
  SeenEvents released = button_releases(button);
  send_button(display, static_cast<unsigned>(button), false);
  if (!released.wait_for(display, 1)) {
    ADD_FAILURE() << "GTK never had the release";
  }
}

void turn_wheel(Gtk::Window& window, Gtk::Widget& widget, WidgetPoint point, int notches) {
  move_pointer(window, widget, point);
  Display* display = x_display(window);
  SeenEvents scrolled(
      [](GdkEvent* event) { return gdk_event_get_event_type(event) == GDK_SCROLL; });
  // X reports a wheel notch as a click of button 4 (up) or 5 (down).
  const unsigned wheel = notches > 0 ? 5 : 4;
  for (int i = 0; i < std::abs(notches); ++i) {
    send_button(display, wheel, true);
    send_button(display, wheel, false);
  }
  // GDK may merge notches that come together into one scroll event.
  if (notches != 0 && !scrolled.wait_for(display, 1)) {
    ADD_FAILURE() << "GTK never had the wheel";
  }
}

bool settle_frames(int frames) {
  std::vector<Gtk::Window*> shown;
  for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
    if (window->get_mapped()) {
      shown.push_back(window);
    }
  }
  struct Painted {
    GdkFrameClock* clock;
    gulong handler;
    int count;
  };
  std::vector<Painted> painted(shown.size());
  for (std::size_t i = 0; i < shown.size(); ++i) {
    painted[i].clock = gtk_widget_get_frame_clock(GTK_WIDGET(shown[i]->gobj()));
    painted[i].count = 0;
    painted[i].handler = g_signal_connect_swapped(
        painted[i].clock, "after-paint", G_CALLBACK(+[](int* count) noexcept { ++*count; }),
        &painted[i].count);
  }
  bool drawn = true;
  for (int frame = 1; frame <= frames && drawn; ++frame) {
    // A frame is drawn only when something asks for one.
    for (Gtk::Window* window : shown) {
      window->queue_draw();
    }
    drawn = run_until([&] {
      for (const Painted& each : painted) {
        if (each.count < frame) {
          return false;
        }
      }
      return true;
    });
  }
  for (const Painted& each : painted) {
    g_signal_handler_disconnect(each.clock, each.handler);
  }
  flush_events();
  return drawn;
}

bool drag_thumb(Gtk::Window& window, Gtk::Scrollbar& bar, double share) {
  Gtk::Widget* thumb = find_by_css_name(bar, "slider");
  if (thumb == nullptr || !run_until([&] {
        return thumb->get_mapped() && thumb->get_height() > 0 &&
               thumb->get_height() < bar.get_height() / 2;
      })) {
    return false;
  }
  graphene_rect_t box{};
  if (!gtk_widget_compute_bounds(thumb->gobj(), GTK_WIDGET(bar.gobj()), &box)) {
    return false;
  }
  const double x = box.origin.x + box.size.width / 2;
  const double thumb_height = box.size.height;
  const double to = thumb_height / 2 + share * (bar.get_height() - thumb_height);
  drag(window, bar, {x, box.origin.y + box.size.height / 2}, {x, to});
  return true;
}

}  // namespace filemap::testing
