/*
 * Searches a widget's tree by recursion, each parent before its children and siblings in order,
 * stopping at the first match.
 */
#include "tests/support/widget_tree.h"

namespace filemap::testing {

Gtk::Widget* find_by_css_name(Gtk::Widget& widget, const char* name) {
  if (widget.get_css_name() == name) {
    return &widget;
  }
  for (Gtk::Widget* child = widget.get_first_child(); child != nullptr;
       child = child->get_next_sibling()) {
    if (Gtk::Widget* found = find_by_css_name(*child, name)) {
      return found;
    }
  }
  return nullptr;
}

}  // namespace filemap::testing
