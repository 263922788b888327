// The window's size. The form describes its client area and its outer size, frame and title bar
// included. Where a window manager draws the frame (X11), the window GTK makes is the client area
// and the frame lies outside it. Where GTK draws the title bar itself (client-side decorations,
// as on Wayland), the title bar is inside the window GTK makes: that window, title bar included,
// is the outer size (its shadows lie outside it).
#pragma once

namespace Gtk {
class Widget;
class Window;
}  // namespace Gtk

namespace filemap::app {

// The window's default size is its client area's. Where the window draws its own title bar, it
// opens at this outer size instead, made higher where the title bar would leave the client area
// less than both that default and what `controls` (the client area's content, as laid out then)
// take: a title bar taller than the classic caption hides no control, and at a larger text scale
// the client area is as large as where the frame lies outside.
void open_with_outer_size(Gtk::Window& window, Gtk::Widget& controls, int width, int height);

}  // namespace filemap::app
