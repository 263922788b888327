/*
 * Shows modal boxes over a parent window without waiting for the answer. Messages, errors and
 * questions are built by make_box, given their buttons, then passed to show_box, which hides the
 * box, schedules its destruction and hands the response to a callback. Callers therefore go on
 * running while the box is open.
 */
#include "app/message_box.h"

#include <glibmm/main.h>
#include <glibmm/miscutils.h>
#include <gtkmm/messagedialog.h>

#include <string>

#include "app/window_position.h"

namespace filemap::app {
namespace {

Gtk::MessageDialog* make_box(Gtk::Window& parent, std::string_view text, Gtk::MessageType type) {
  // The false turns markup off, so a text holding & or < shows as written.
  auto* box = Gtk::make_managed<Gtk::MessageDialog>(parent, std::string(text), false, type,
                                                    Gtk::ButtonsType::NONE, true);
  box->set_title(Glib::get_application_name());
  box->set_hide_on_close(true);
  open_centred(*box);
  return box;
}

void show_box(Gtk::MessageDialog* box, std::function<void(int response)> on_response) {
  box->signal_response().connect([box, on_response = std::move(on_response)](int response) {
    // Hidden first, so the box is off the screen before the callback runs, which may open another.
    box->hide();
    // Not from inside its own response: Esc reaches here from GTK's close handling of the box.
    Glib::signal_idle().connect_once([box] { box->destroy(); });
    on_response(response);
  });
  box->show();
}

void show_box(Gtk::Window& parent, std::string_view text, Gtk::MessageType type) {
  auto* box = make_box(parent, text, type);
  box->add_button("OK", Gtk::ResponseType::OK);
  box->set_default_response(Gtk::ResponseType::OK);
  show_box(box, [](int) {});
}

}  // namespace

void show_message(Gtk::Window& parent, std::string_view text) {
  show_box(parent, text, Gtk::MessageType::OTHER);
}

void show_error(Gtk::Window& parent, std::string_view text) {
  show_box(parent, text, Gtk::MessageType::ERROR);
}

void ask(Gtk::Window& parent, std::string_view text, std::string_view yes, std::string_view no,
         std::function<void()> on_yes) {
  auto* box = make_box(parent, text, Gtk::MessageType::QUESTION);
  box->add_button(std::string(yes), Gtk::ResponseType::YES);
  box->add_button(std::string(no), Gtk::ResponseType::NO);
  // Enter picks the refusal; closing the box or Esc gives a response other than YES, so on_yes is
  // not run then either.
  box->set_default_response(Gtk::ResponseType::NO);
  show_box(box, [on_yes = std::move(on_yes)](int response) {
    if (response == Gtk::ResponseType::YES) {
      on_yes();
    }
  });
}

}  // namespace filemap::app
