// Finding GTK's inner parts of a widget (a scroll bar's thumb, say), which have no API of their
// own, by the CSS names GTK gives them.
#pragma once

#include <gtkmm/widget.h>

namespace filemap::testing {

// The first widget at or below `widget`, depth first, whose CSS name is `name`; nullptr if none.
[[nodiscard]] Gtk::Widget* find_by_css_name(Gtk::Widget& widget, const char* name);

}  // namespace filemap::testing
