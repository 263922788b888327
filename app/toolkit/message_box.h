// The VCL's message box and error box on GTK: modal over the form, the application's title as
// caption, one "OK" button that Enter and Esc answer as well.
#pragma once

#include <functional>
#include <string_view>

namespace Gtk {
class Window;
}

namespace filemap::app {

// Both return once the box is shown. Every box is its handler's last step, so a handler has
// nothing left to run when the box closes, and no nested main loop is needed to wait for it.
void show_message(Gtk::Window& parent, std::string_view text);
void show_error(Gtk::Window& parent, std::string_view text);

// A question box like the message box, with two answers. on_yes runs when the user picks `yes`;
// Enter and Esc pick `no`, the answer that changes nothing. Returns once the box is shown: the
// handler's remaining step is on_yes.
void ask(Gtk::Window& parent, std::string_view text, std::string_view yes, std::string_view no,
         std::function<void()> on_yes);

}  // namespace filemap::app
