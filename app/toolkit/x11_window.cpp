#include "app/toolkit/x11_window.h"

#include <gtk/gtk.h>

namespace filemap::app {

std::optional<X11Window> x11_window_of(GdkSurface* surface) {
  if (!GDK_IS_X11_SURFACE(surface)) {
    return std::nullopt;
  }
#if GTK_CHECK_VERSION(4, 18, 0)
  // Deprecated with the whole X11 backend, which still runs them; Xlib needs these handles.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
#endif
  const X11Window window{.display = gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface)),
                         .id = gdk_x11_surface_get_xid(surface)};
#if GTK_CHECK_VERSION(4, 18, 0)
  G_GNUC_END_IGNORE_DEPRECATIONS
#endif
  return window;
}

}  // namespace filemap::app
