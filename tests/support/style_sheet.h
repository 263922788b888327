// Style sheets and the theme's colours for tests. gtkmm 4.10 moves the display's style sheets from
// the style context, which GTK 4.10 deprecates with its lookup of a named colour, to the style
// provider; gtkmm 4.12 renames loading a style sheet from a string.
#pragma once

#include <gdkmm/display.h>
#include <gdkmm/rgba.h>
#include <gtkmm/cssprovider.h>

#include <optional>
#include <string>

namespace filemap::testing {

// A style sheet over every widget of the display, for as long as it lives.
class DisplayStyleSheet {
 public:
  DisplayStyleSheet(Glib::RefPtr<Gdk::Display> display, const std::string& css, guint priority);
  ~DisplayStyleSheet();
  DisplayStyleSheet(const DisplayStyleSheet&) = delete;
  DisplayStyleSheet& operator=(const DisplayStyleSheet&) = delete;

 private:
  Glib::RefPtr<Gdk::Display> display_;
  Glib::RefPtr<Gtk::CssProvider> sheet_;
};

// The colour that the default display's style sheets (the theme's among them) define under the
// name (theme_bg_color, say); nullopt if none does.
[[nodiscard]] std::optional<Gdk::RGBA> named_colour(const std::string& name);

}  // namespace filemap::testing
