// A user's keyboard and mouse for the memo's window tests: real events through the X server
// (XTest), which reach GTK as a person's do, through the input method and the gestures.
#pragma once

#include <gtkmm/widget.h>
#include <gtkmm/window.h>

#include <string_view>

namespace filemap::memo::testing {

// Gives the window the X input focus (there is no window manager) and waits until GTK sees it.
bool focus_window(Gtk::Window& window);

enum Modifier : unsigned { kNone = 0, kShift = 1, kControl = 2 };

// One key (a keysym; Unicode characters as 0x1000000 + code point) pressed and released, with
// modifiers held; a keysym the keyboard map lacks is put on a spare key first.
void press_key(Gtk::Window& window, unsigned keysym, unsigned modifiers = kNone);
// Each character of the UTF-8 text typed as its own key.
void type_text(Gtk::Window& window, std::string_view utf8);

// A press and release of `button` at (x, y) in the widget's own pixels; count > 1 clicks quickly
// again at the same place.
void click(Gtk::Widget& widget, double x, double y, unsigned button = 1, int count = 1,
           unsigned modifiers = kNone);
// The primary button pressed at `from`, moved to `to` in steps, released there, unless
// `release` is false.
void drag(Gtk::Widget& widget, double from_x, double from_y, double to_x, double to_y,
          bool release = true);
void release_button(Gtk::Widget& widget, unsigned button = 1);

}  // namespace filemap::memo::testing
