#include "app/toolkit/click_dispatch.h"

#include <gtkmm/button.h>
#include <gtkmm/window.h>

#include <exception>

#include "app/shown.h"
#include "app/toolkit/message_box.h"

namespace filemap::app {

void bind_click(Gtk::Button& button, Gtk::Window& form, std::function<void()> handler) {
  button.signal_clicked().connect([&form, handler = std::move(handler)] {
    try {
      handler();
    } catch (const std::exception& error) {
      show_error(form, error_box_text(error));
    }
  });
}

}  // namespace filemap::app
