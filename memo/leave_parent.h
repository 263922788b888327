// A view's widget leaving whatever holds it, the memo's scrolled window or another parent, when
// the view goes: the scrolled window learns its child is gone instead of keeping a freed one.
#pragma once

#include <gtk/gtk.h>

namespace filemap::memo {

void leave_parent(GtkWidget* widget);

}  // namespace filemap::memo
