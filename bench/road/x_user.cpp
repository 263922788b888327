/*
 * Sends fake pointer and key events to the X server, then runs the main loop until GDK has emitted
 * the matching release. The constructor takes the focus that later key presses rely on. Each
 * action creates its own event counter before it sends anything, so a release from an earlier
 * action handled by then is not counted. A wait that runs out ends in fail().
 */
#include "road/x_user.h"

#include "tests/support/x11_handles.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cmath>

#include "road/road.h"

namespace filemap::bench::road {
namespace {

// Counts the events of a type that GDK hands to GTK on any surface while it lives.
class SeenEvents {
 public:
  // An emission hook on the signal itself sees the event of every surface, so a click that lands
  // on a popup's surface counts too. The hook holds `this`, hence no copies, and the destructor
  // must remove it before the counter goes.
  explicit SeenEvents(GdkEventType type)
      : type_(type),
        signal_(g_signal_lookup("event", GDK_TYPE_SURFACE)),
        hook_(g_signal_add_emission_hook(signal_, 0, &SeenEvents::see, this, nullptr)) {}
  ~SeenEvents() { g_signal_remove_emission_hook(signal_, hook_); }
  SeenEvents(const SeenEvents&) = delete;
  SeenEvents& operator=(const SeenEvents&) = delete;

  [[nodiscard]] int seen() const { return seen_; }

 private:
  static gboolean see(GSignalInvocationHint* /*hint*/, guint n_values, const GValue* values,
                      gpointer data) noexcept {
    auto* self = static_cast<SeenEvents*>(data);
    // values[0] is the emitting surface and values[1] the event.
    if (n_values >= 2 && gdk_event_get_event_type(static_cast<GdkEvent*>(
                             g_value_get_pointer(&values[1]))) == self->type_) {
      ++self->seen_;
    }
    // TRUE keeps the hook installed; FALSE would remove it after the first event, and Ctrl with a
    // key needs two.
    return TRUE;
  }

  GdkEventType type_;
  guint signal_;
  gulong hook_;
  int seen_ = 0;
};

// A main loop kept past this by work on it is the user's wait; beyond it something is wrong.
constexpr std::chrono::seconds kEventBound{120};

Display* x_display(Gtk::Window& window) {
  return filemap::testing::x_display_of(window.get_display()->gobj());
}

}  // namespace

XUser::XUser(Gtk::Window& window) : window_(window) {
  Display* display = x_display(window);
  XSetInputFocus(display, filemap::testing::x_window_of(window.get_surface()->gobj()),
                 RevertToParent, CurrentTime);
  XSync(display, False);
  if (!run_until([&window] { return window.is_active(); })) {
    fail("the window did not get the input focus");
  }
}

void XUser::click(Gtk::Widget& widget) {
  // In the widget's own coordinates: a 101 by 30 widget gives (50.5, 15). The fraction is kept
  // until the sum with the surface offset is rounded to a whole pixel.
  const graphene_point_t middle{static_cast<float>(widget.get_width()) / 2,
                                static_cast<float>(widget.get_height()) / 2};
  graphene_point_t in_window;
  if (!gtk_widget_compute_point(widget.gobj(), GTK_WIDGET(window_.gobj()), &middle, &in_window)) {
    fail("the widget clicked is not in the window");
  }
  // Where the window's own drawing starts in its surface, and the surface on the screen.
  double surface_x = 0;
  double surface_y = 0;
  window_.get_surface_transform(surface_x, surface_y);
  Display* display = x_display(window_);
  int screen_x = 0;
  int screen_y = 0;
  ::Window child = 0;
  XTranslateCoordinates(display, filemap::testing::x_window_of(window_.get_surface()->gobj()),
                        DefaultRootWindow(display), 0, 0, &screen_x, &screen_y, &child);
  const SeenEvents released(GDK_BUTTON_RELEASE);
  // Screen -1 means the one the pointer is on. The motion comes first because the button events
  // carry no position and act where the pointer is.
  XTestFakeMotionEvent(
      display, -1, screen_x + static_cast<int>(std::lround(in_window.x + surface_x)),
      screen_y + static_cast<int>(std::lround(in_window.y + surface_y)), CurrentTime);
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XSync(display, False);
  if (!run_until([&released] { return released.seen() > 0; }, kEventBound)) {
    fail("GTK never had the click");
  }
}

void XUser::press(unsigned long keysym, bool control) {
  Display* display = x_display(window_);
  const unsigned control_code = XKeysymToKeycode(display, XK_Control_L);
  const unsigned code = XKeysymToKeycode(display, keysym);
  // Zero is Xlib's answer for a keysym that no key produces. Checked before Ctrl goes down, so a
  // failure here leaves no modifier held.
  if (code == 0) {
    fail("the keyboard has no key for a keysym pressed");
  }
  const SeenEvents released(GDK_KEY_RELEASE);
  if (control) {
    XTestFakeKeyEvent(display, control_code, True, CurrentTime);
  }
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XTestFakeKeyEvent(display, code, False, CurrentTime);
  if (control) {
    XTestFakeKeyEvent(display, control_code, False, CurrentTime);
  }
  XSync(display, False);
  // The key's own release; Ctrl's comes after it.
  if (!run_until([&released, control] { return released.seen() >= (control ? 2 : 1); },
                 kEventBound)) {
    fail("GTK never had a key pressed");
  }
}

}  // namespace filemap::bench::road
