/*
 * Turns CSS text into a provider and registers it for a whole display or for one widget, by a
 * route the gtkmm version picks at compile time; what OwnStyle's constructor registers, its
 * destructor removes.
 */
#include "app/toolkit/style_sheets.h"

#if GTKMM_CHECK_VERSION(4, 10, 0)
#include <gtkmm/styleprovider.h>
#else
#include <gtkmm/stylecontext.h>
#endif

namespace filemap::app {
namespace {

// Provider priority outranks selector specificity, so one step above the application's level is
// enough to win.
constexpr guint kOwnStylePriority = GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1;

Glib::RefPtr<Gtk::CssProvider> style_sheet(const std::string& css) {
  auto sheet = Gtk::CssProvider::create();
#if GTKMM_CHECK_VERSION(4, 12, 0)
  sheet->load_from_string(css);
#else
  sheet->load_from_data(css);
#endif
  return sheet;
}

#if GTKMM_CHECK_VERSION(4, 10, 0)
// Numbers run own-style-1, own-style-2, so one OwnStyle's rule does not match another's widget.
std::string new_style_class() {
  static unsigned made = 0;
  return "own-style-" + std::to_string(++made);
}
#endif

}  // namespace

void add_display_style_sheet(const Glib::RefPtr<Gdk::Display>& display,
                             const Glib::RefPtr<Gtk::CssProvider>& sheet, guint priority) {
#if GTKMM_CHECK_VERSION(4, 10, 0)
  Gtk::StyleProvider::add_provider_for_display(display, sheet, priority);
#else
  Gtk::StyleContext::add_provider_for_display(display, sheet, priority);
#endif
}

#if GTKMM_CHECK_VERSION(4, 10, 0)
OwnStyle::OwnStyle(Gtk::Widget& widget, const std::string& declarations)
    : widget_(widget), style_class_(new_style_class()) {
  // Built here, not in the initializer list: sheet_ is declared before style_class_, so it would
  // be initialized before the name exists.
  sheet_ = style_sheet("." + style_class_ + " { " + declarations + " }");
  widget_.add_css_class(style_class_);
  Gtk::StyleProvider::add_provider_for_display(widget_.get_display(), sheet_, kOwnStylePriority);
}

OwnStyle::~OwnStyle() {
  // The display keeps its own reference; releasing sheet_ alone would leave the rule in force.
  Gtk::StyleProvider::remove_provider_for_display(widget_.get_display(), sheet_);
  widget_.remove_css_class(style_class_);
}
#else
// The bare * selector suffices, as a provider on a widget's own context does not reach its
// children.
OwnStyle::OwnStyle(Gtk::Widget& widget, const std::string& declarations)
    : widget_(widget), sheet_(style_sheet("* { " + declarations + " }")) {
  widget_.get_style_context()->add_provider(sheet_, kOwnStylePriority);
}

OwnStyle::~OwnStyle() {
  widget_.get_style_context()->remove_provider(sheet_);
}
#endif

}  // namespace filemap::app
