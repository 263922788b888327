#include "tests/support/x11_handles.h"

#include <gtk/gtk.h>

// Deprecated with the whole X11 backend, which still runs them; Xlib needs these handles.
#if GTK_CHECK_VERSION(4, 18, 0)
G_GNUC_BEGIN_IGNORE_DEPRECATIONS
#endif

namespace filemap::testing {

Display* x_display_of(GdkDisplay* display) {
  return gdk_x11_display_get_xdisplay(display);
}

::Window x_window_of(GdkSurface* surface) {
  return gdk_x11_surface_get_xid(surface);
}

::Window x_selection_window_of(GdkDisplay* display) {
  return gdk_x11_surface_get_xid(gdk_x11_display_get_default_group(display));
}

}  // namespace filemap::testing

#if GTK_CHECK_VERSION(4, 18, 0)
G_GNUC_END_IGNORE_DEPRECATIONS
#endif
