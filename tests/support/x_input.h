// A user's keyboard and mouse for the window tests: real key presses and pointer events through
// the test's X server (XTest), which reach the window under the pointer or with the input focus
// and go through GTK's whole event handling, input method and gestures included; where a window
// is; and waiting until what they caused is laid out and drawn.
#pragma once

#include <gtkmm/scrollbar.h>
#include <gtkmm/widget.h>
#include <gtkmm/window.h>

#include <string_view>

namespace filemap::testing {

// Gives the window the X input focus (there is no window manager to do it) and waits until GTK
// sees it active.
bool focus_window(Gtk::Window& window);

// Modifier keys held around a key press or a click, any of them together.
enum Modifiers : unsigned {
  kNoModifier = 0,
  kShift = 1U << 0U,
  kControl = 1U << 1U,
};

// Presses and releases one key (a GDK_KEY_* value; a Unicode character as 0x1000000 + its code
// point) with the modifiers held, Shift added where the keyboard has the keysym only shifted; a
// keysym the keyboard map lacks is put on a spare key first. Returns once GTK has handled it.
void press_key(Gtk::Window& window, unsigned keysym, unsigned modifiers = kNoModifier);

// The same for a key that closes the window it goes to (Esc in a dialog): GTK may destroy the
// window while it handles the press, and the release then reaches no window of it. Returns once
// GTK has had the press.
void press_closing_key(Gtk::Window& window, unsigned keysym);

// Types the UTF-8 text character by character, each as its own key; a line feed is Enter.
void type_text(Gtk::Window& window, std::string_view utf8);

// The window's place and size on the screen.
struct ScreenBox {
  int x;
  int y;
  int width;
  int height;
};
ScreenBox screen_box(Gtk::Window& window);
// Resizes the window from outside, as a window manager would, and waits until GTK has laid it out
// at that size; false when it never did.
bool resize_window(Gtk::Window& window, int width, int height);

// The pointer, at a point of a widget (in its own coordinates), shown in `window`.
struct WidgetPoint {
  double x;
  double y;
};
void move_pointer(Gtk::Window& window, Gtk::Widget& widget, WidgetPoint point);

// Mouse buttons as X numbers them.
enum class Button : unsigned { kLeft = 1, kMiddle = 2, kRight = 3 };

// Clicks `count` times at the point, quickly enough to make a double or triple click.
void click_at(Gtk::Window& window, Gtk::Widget& widget, WidgetPoint point,
              Button button = Button::kLeft, int count = 1, unsigned modifiers = kNoModifier);
// Presses the left button at `from`, moves to `to` in steps and releases it there, unless
// `release` is false: then release_button ends the drag.
void drag(Gtk::Window& window, Gtk::Widget& widget, WidgetPoint from, WidgetPoint to,
          bool release = true);
// Presses the button at the point and holds it, as a user does while a menu opens under it.
void press_button(Gtk::Window& window, Gtk::Widget& widget, WidgetPoint point, Button button);
void release_button(Gtk::Window& window, Button button = Button::kLeft);
// Drags a scroll bar's thumb by the pointer from its middle to where its middle is `share` of the
// way down the bar (beyond 0 and 1: past the bar's ends), once the thumb is placed for the
// range: shown, shorter than half the bar. False when it never was.
[[nodiscard]] bool drag_thumb(Gtk::Window& window, Gtk::Scrollbar& bar, double share);
// Turns the wheel over the point: positive notches scroll down, negative up.
void turn_wheel(Gtk::Window& window, Gtk::Widget& widget, WidgetPoint point, int notches);

// Runs the main loop until every window shown has drawn `frames` more frames: what was pending
// is laid out and drawn, and so is what that layout asked for in the frame after it. False when
// a window drew none in the bound run_until gives.
bool settle_frames(int frames = 2);

}  // namespace filemap::testing
