#include "tests/support/style_sheet.h"

#include <gtkmm/label.h>
#include <gtkmm/version.h>

#include <utility>

#if GTKMM_CHECK_VERSION(4, 10, 0)
#include <gtkmm/styleprovider.h>
#else
#include <gtkmm/stylecontext.h>
#endif

namespace filemap::testing {

DisplayStyleSheet::DisplayStyleSheet(Glib::RefPtr<Gdk::Display> display, const std::string& css,
                                     guint priority)
    : display_(std::move(display)), sheet_(Gtk::CssProvider::create()) {
#if GTKMM_CHECK_VERSION(4, 12, 0)
  sheet_->load_from_string(css);
#else
  sheet_->load_from_data(css);
#endif
#if GTKMM_CHECK_VERSION(4, 10, 0)
  Gtk::StyleProvider::add_provider_for_display(display_, sheet_, priority);
#else
  Gtk::StyleContext::add_provider_for_display(display_, sheet_, priority);
#endif
}

DisplayStyleSheet::~DisplayStyleSheet() {
#if GTKMM_CHECK_VERSION(4, 10, 0)
  Gtk::StyleProvider::remove_provider_for_display(display_, sheet_);
#else
  Gtk::StyleContext::remove_provider_for_display(display_, sheet_);
#endif
}

std::optional<Gdk::RGBA> named_colour(const std::string& name) {
  Gdk::RGBA colour;
#if GTKMM_CHECK_VERSION(4, 10, 0)
  // A label that is never shown takes the colour as its text's, at half its alpha: an unknown
  // name leaves it GTK's fallback, opaque white.
  const DisplayStyleSheet probe_style(
      Gdk::Display::get_default(), "label.named-colour-probe { color: alpha(@" + name + ", 0.5); }",
      GTK_STYLE_PROVIDER_PRIORITY_USER);
  Gtk::Label probe;
  probe.add_css_class("named-colour-probe");
  GdkRGBA probed{};
  gtk_widget_get_color(GTK_WIDGET(probe.gobj()), &probed);
  if (probed.alpha > 0.5F) {
    return std::nullopt;
  }
  colour.set_rgba(probed.red, probed.green, probed.blue, 2 * probed.alpha);
#else
  Gtk::Label probe;
  // Any widget's style context looks names up in the display's style sheets.
  if (!probe.get_style_context()->lookup_color(name, colour)) {
    return std::nullopt;
  }
#endif
  return colour;
}

}  // namespace filemap::testing
