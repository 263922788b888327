#include "tests/support/x_primary_owner.h"

#include "tests/support/x11_handles.h"

// After GDK's X11 header, which brings Xlib.
#include <X11/Xatom.h>

namespace filemap::testing {

bool primary_owned_but_unserved(GdkDisplay* display) {
  return gdk_clipboard_is_local(gdk_display_get_primary_clipboard(display)) == FALSE &&
         XGetSelectionOwner(x_display_of(display), XA_PRIMARY) == x_selection_window_of(display);
}

}  // namespace filemap::testing
