#include <glibmm/main.h>

#include <string>

#include "memo/barrier.h"
#include "memo/large/text.h"

namespace filemap::memo::large {

// GTK 4.8 gives the text interface to its own text widgets only: a screen reader learns what
// this is and how large, not the text itself.
void LargeText::describe_for_screen_readers() {
  describing_.disconnect();
  // GtkAccessibleText (GTK 4.14) plugs in here: the widget implements it over a window of the
  // text around what is shown, and this description's last sentence goes.
  const std::string description = "Текст файла: " + std::to_string(document_.size_bytes()) +
                                  " байт, " + std::to_string(document_.line_count()) +
                                  " строк. На этой версии GTK программы чтения с экрана не могут "
                                  "прочитать его.";
  // No name of its own: the memo labels it by its caption, and GTK 4.8 would say both.
  gtk_accessible_update_property(GTK_ACCESSIBLE(widget_->gobj()),
                                 GTK_ACCESSIBLE_PROPERTY_MULTI_LINE, TRUE,
                                 GTK_ACCESSIBLE_PROPERTY_READ_ONLY, FALSE,
                                 GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, description.c_str(), -1);
}

// Each property update is an event to every screen reader listening: while typing, the size is
// told a few times a second at most.
void LargeText::describe_soon() {
  if (!describing_.connected()) {
    describing_ = Glib::signal_timeout().connect(
        [this] {
          barrier("large view: description", [&] { describe_for_screen_readers(); });
          return false;
        },
        kDescriptionDelayMs);
  }
}

}  // namespace filemap::memo::large
