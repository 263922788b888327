// Where windows open. GTK 4 has no call to place a window; on X11 it can still be done through
// Xlib, and elsewhere (Wayland) the compositor places them.
#pragma once

namespace Gtk {
class Window;
}

namespace filemap::app {

// At this place on the screen: the form, where its description puts it.
void open_at(Gtk::Window& window, int left, int top);

// In the middle of the screen that holds it: the message boxes.
void open_centred(Gtk::Window& window);

}  // namespace filemap::app
