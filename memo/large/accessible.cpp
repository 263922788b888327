#include <glibmm/main.h>

#include <string>
#include <vector>

#include "memo/barrier.h"
#include "memo/large/text.h"

namespace filemap::memo::large {

// A screen reader learns what this is and how large; from GTK 4.14 it reads the text around the
// caret too (accessible_text.h), on GTK 4.8 it is told that it cannot.
void LargeText::describe_for_screen_readers() {
  describing_.disconnect();
  const std::string description = "Текст файла: " + std::to_string(document_.size_bytes()) +
                                  " байт, " + std::to_string(document_.line_count()) + " строк." +
                                  std::string(AccessibleText::description_note());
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

// The byte the screen readers' window holds: the caret, or the top of the view when the caret is
// out of sight. What is shown is laid out for the frame anyway.
std::size_t LargeText::reading_focus() {
  if (height_ <= 0) {
    return selection_.caret;
  }
  const std::vector<Place> shown = visible();
  const std::size_t top = shown.front().laid->segment.begin;
  return selection_.caret >= top && selection_.caret <= shown.back().laid->segment.end
             ? selection_.caret
             : top;
}

}  // namespace filemap::memo::large
