// The X server's handles of GDK's display and surfaces, for what tests and benchmarks do through
// Xlib: a user's keys and pointer (XTest), the input focus, window sizes, the X settings. GTK 4.18
// deprecates its X11 backend's API as a whole, with nothing in its place on X11: this is the one
// place of the tests that reaches it.
#pragma once

#include <gdk/gdk.h>

// After gtkmm: Xlib's macros would clash with its names.
#include <gdk/x11/gdkx.h>

namespace filemap::testing {

[[nodiscard]] Display* x_display_of(GdkDisplay* display);
[[nodiscard]] ::Window x_window_of(GdkSurface* surface);
// The window through which GDK owns the display's X selections.
[[nodiscard]] ::Window x_selection_window_of(GdkDisplay* display);

}  // namespace filemap::testing
