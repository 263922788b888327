/*
 * Detaches a widget by the call its kind of parent needs, and does nothing when it has no parent.
 */
#include "memo/leave_parent.h"

namespace filemap::memo {

void leave_parent(GtkWidget* widget) {
  GtkWidget* parent = gtk_widget_get_parent(widget);
  if (parent == nullptr) {
    return;
  }
  if (GTK_IS_SCROLLED_WINDOW(parent)) {
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(parent), nullptr);
  } else {
    gtk_widget_unparent(widget);
  }
}

}  // namespace filemap::memo
