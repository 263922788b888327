// Binds a button's click to its handler the way the VCL dispatches it: an error raised inside
// ends the handler, shows the error box over the form, and the program goes on.
#pragma once

#include <functional>

namespace Gtk {
class Button;
class Window;
}  // namespace Gtk

namespace filemap::app {

void bind_click(Gtk::Button& button, Gtk::Window& form, std::function<void()> handler);

}  // namespace filemap::app
