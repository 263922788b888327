// Style sheets for the form: the application's over the whole display, and a few declarations
// over one widget alone. gtkmm 4.10 moves the display's style sheets from the style context, which
// GTK 4.10 deprecates with a widget's own style sheets, to the style provider; gtkmm 4.12 renames
// loading a style sheet from a string. There a widget's own declarations go over the display under
// a style class that only that widget carries.
#pragma once

#include <gdkmm/display.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/version.h>
#include <gtkmm/widget.h>

#include <string>

namespace filemap::app {

void add_display_style_sheet(const Glib::RefPtr<Gdk::Display>& display,
                             const Glib::RefPtr<Gtk::CssProvider>& sheet, guint priority);

// CSS declarations ("font-size: 12px;") over the widget alone, above the application's style
// sheet, for as long as this lives (the widget outlives it).
class OwnStyle {
 public:
  OwnStyle(Gtk::Widget& widget, const std::string& declarations);
  ~OwnStyle();
  OwnStyle(const OwnStyle&) = delete;
  OwnStyle& operator=(const OwnStyle&) = delete;

 private:
  Gtk::Widget& widget_;
  Glib::RefPtr<Gtk::CssProvider> sheet_;
#if GTKMM_CHECK_VERSION(4, 10, 0)
  std::string style_class_;
#endif
};

}  // namespace filemap::app
