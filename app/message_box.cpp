#include "app/message_box.h"

#include <glibmm/main.h>
#include <glibmm/miscutils.h>
#include <gtkmm/messagedialog.h>

#include <string>

#include "app/window_position.h"

namespace filemap::app {
namespace {

void show_box(Gtk::Window& parent, std::string_view text, Gtk::MessageType type) {
  auto* box = Gtk::make_managed<Gtk::MessageDialog>(parent, std::string(text), false, type,
                                                    Gtk::ButtonsType::NONE, true);
  box->set_title(Glib::get_application_name());
  box->add_button("OK", Gtk::ResponseType::OK);
  box->set_default_response(Gtk::ResponseType::OK);
  box->set_hide_on_close(true);
  open_centred(*box);
  box->signal_response().connect([box](int) {
    box->hide();
    // Not from inside its own response: Esc reaches here from GTK's close handling of the box.
    Glib::signal_idle().connect_once([box] { box->destroy(); });
  });
  box->show();
}

}  // namespace

void show_message(Gtk::Window& parent, std::string_view text) {
  show_box(parent, text, Gtk::MessageType::OTHER);
}

void show_error(Gtk::Window& parent, std::string_view text) {
  show_box(parent, text, Gtk::MessageType::ERROR);
}

}  // namespace filemap::app
