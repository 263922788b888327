// The test's X server: real key presses and pointer events (XTest), as a user's keyboard and mouse
// make them, which reach the window under them or with the input focus and go through GTK's whole
// event handling; and where a window is.
#pragma once

#include <gtkmm/widget.h>
#include <gtkmm/window.h>

#include <string_view>

namespace filemap::app::testing {

// Gives the window the X input focus (there is no window manager to do it) and waits until GTK
// sees it active.
bool focus_window(Gtk::Window& window);

// Modifier keys held around a key press or a click, any of them together.
enum Modifiers : unsigned {
  kNoModifier = 0,
  kShift = 1U << 0U,
  kControl = 1U << 1U,
};

// Presses and releases one key (a GDK_KEY_* value) with the modifiers held, and runs the main
// loop until GTK has handled it.
void press_key(Gtk::Window& window, unsigned keysym, unsigned modifiers = kNoModifier);

// Types printable ASCII key by key.
void type_text(Gtk::Window& window, std::string_view ascii);

// The window's place and size on the screen.
struct ScreenBox {
  int x;
  int y;
  int width;
  int height;
};
ScreenBox screen_box(Gtk::Window& window);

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
// Presses the left button at `from`, moves to `to` in steps and releases it there.
void drag(Gtk::Window& window, Gtk::Widget& widget, WidgetPoint from, WidgetPoint to);
// Turns the wheel over the point: positive notches scroll down, negative up.
void turn_wheel(Gtk::Window& window, Gtk::Widget& widget, WidgetPoint point, int notches);

}  // namespace filemap::app::testing
