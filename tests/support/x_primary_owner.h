// GTK's X11 backend takes its own giving up of the primary selection for another program taking
// it when its next claim falls in the same millisecond (the SelectionClear is no older than that
// claim; GTK's text view does so on a Shift+click, dropping its selection before it extends it).
// From then on, until something in the program is selected anew, the X server names this
// program the owner while GTK answers no one's request for it, its own included: a middle click
// here or in another program pastes nothing, and the text view's selection is gone.
#pragma once

#include <gdk/gdk.h>

namespace filemap::testing {

[[nodiscard]] bool primary_owned_but_unserved(GdkDisplay* display);

}  // namespace filemap::testing
