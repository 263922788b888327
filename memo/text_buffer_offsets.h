// Character offsets in a GtkTextBuffer, which GTK's text view and its pastes count in.
#pragma once

#include <gtk/gtk.h>

#include <cstddef>

namespace filemap::memo {

[[nodiscard]] inline std::size_t offset_of(const GtkTextIter* iter) {
  return static_cast<std::size_t>(gtk_text_iter_get_offset(iter));
}

[[nodiscard]] inline GtkTextIter iter_at(GtkTextBuffer* buffer, std::size_t offset) {
  GtkTextIter iter;
  gtk_text_buffer_get_iter_at_offset(buffer, &iter, static_cast<int>(offset));
  return iter;
}

[[nodiscard]] inline std::size_t mark_offset(GtkTextBuffer* buffer, GtkTextMark* mark) {
  GtkTextIter iter;
  gtk_text_buffer_get_iter_at_mark(buffer, &iter, mark);
  return offset_of(&iter);
}

}  // namespace filemap::memo
