// Runs a button's click handler the way the VCL dispatches it: an error raised inside ends the
// handler, shows the error box over the form, and the program goes on.
#pragma once

#include <functional>

namespace Gtk {
class Window;
}  // namespace Gtk

namespace filemap::app {

void dispatch_click(Gtk::Window& form, const std::function<void()>& handler);

}  // namespace filemap::app
