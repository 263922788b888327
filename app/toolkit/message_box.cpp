#include "app/toolkit/message_box.h"

#include <glibmm/main.h>
#include <glibmm/miscutils.h>
#include <gtkmm/box.h>
#include <gtkmm/image.h>
#include <gtkmm/messagedialog.h>

#include <string>

#include "app/toolkit/window_position.h"

namespace filemap::app {
namespace {

// The GNOME guidelines' spacing: the text stands clear of the box's edges, and an icon is one
// 12-pixel gap from its text. GTK's own side margins (30 pixels) are already clear.
constexpr int kTextMarginTop = 24;
constexpr int kIconGap = 12;
// The size of the classic message box's icons.
constexpr int kIconSize = 32;

void lay_out(Gtk::MessageDialog& box, Gtk::MessageType type) {
  Gtk::Widget* text = box.get_message_area();
  text->set_margin_top(kTextMarginTop);
  // GTK 4 draws no icon for any message type; the error box shows the theme's own.
  auto* row = dynamic_cast<Gtk::Box*>(text->get_parent());
  if (type != Gtk::MessageType::ERROR || row == nullptr) {
    return;
  }
  auto* icon = Gtk::make_managed<Gtk::Image>();
  icon->set_from_icon_name("dialog-error");
  icon->set_pixel_size(kIconSize);
  icon->set_margin_top(kTextMarginTop);
  icon->set_valign(Gtk::Align::START);
  row->set_spacing(kIconGap);
  row->prepend(*icon);
}

Gtk::MessageDialog* make_box(Gtk::Window& parent, std::string_view text, Gtk::MessageType type) {
  auto* box = Gtk::make_managed<Gtk::MessageDialog>(parent, std::string(text), false, type,
                                                    Gtk::ButtonsType::NONE, true);
  box->set_title(Glib::get_application_name());
  lay_out(*box, type);
  box->set_hide_on_close(true);
  open_centred(*box);
  return box;
}

void show_box(Gtk::MessageDialog* box, std::function<void(int response)> on_response) {
  box->signal_response().connect([box, on_response = std::move(on_response)](int response) {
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
  box->set_default_response(Gtk::ResponseType::NO);
  show_box(box, [on_yes = std::move(on_yes)](int response) {
    if (response == Gtk::ResponseType::YES) {
      on_yes();
    }
  });
}

}  // namespace filemap::app
