#include "app/resources.h"

#include <gtkmm/cssprovider.h>
#include <gtkmm/icontheme.h>

#include <gio/gio.h>

#include "app/toolkit/style_sheets.h"

// From the source that glib-compile-resources generates.
extern "C" void filemap_register_resource(void);

namespace filemap::app {

void install_application_resources() {
  filemap_register_resource();
  const auto display = Gdk::Display::get_default();
  const auto style = Gtk::CssProvider::create();
  style->load_from_resource("/org/filemap/Filemap/filemap.css");
  add_display_style_sheet(display, style, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  // The theme looks for <size>/<context>/<name>.png below a resource path.
  Gtk::IconTheme::get_for_display(display)->add_resource_path("/org/filemap/Filemap/icons/hicolor");
}

}  // namespace filemap::app
