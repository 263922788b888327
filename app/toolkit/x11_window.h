// A GDK surface's window on the X server, for what GTK 4 does not do there itself (placing a
// window). GTK 4.18 deprecates its X11 backend's API as a whole, with nothing in its place on X11:
// this is the one place that reaches it.
#pragma once

#include <gdk/gdk.h>

#include <optional>

// After gtkmm: Xlib's macros (None, Bool, Status) would clash with its names.
#include <gdk/x11/gdkx.h>

namespace filemap::app {

struct X11Window {
  Display* display;
  ::Window id;
};

// nullopt for a surface that is not on X11 (Wayland).
[[nodiscard]] std::optional<X11Window> x11_window_of(GdkSurface* surface);

}  // namespace filemap::app
