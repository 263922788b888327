/*
 * Runs a click's handler and turns a std::exception it throws into an error box; other exception
 * types pass through.
 */
#include "app/toolkit/click_dispatch.h"

#include <gtkmm/window.h>

#include <exception>

#include "app/shown.h"
#include "app/toolkit/message_box.h"

namespace filemap::app {

void dispatch_click(Gtk::Window& form, const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    show_error(form, error_box_text(error));
  }
}

}  // namespace filemap::app
