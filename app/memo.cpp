#include "app/memo.h"

#include <memory>

#include "app/address_room.h"

namespace filemap::app {

TMemo::TMemo(BaseObjectType* cobject, const Glib::RefPtr<Gtk::Builder>&) : Gtk::TextView(cobject) {
  // A C handler, as gtkmm's signal_insert would copy every insertion, a whole file's included,
  // into a ustring. "insert-text" runs its default handler, which does the inserting, last.
  keep_savable_handler_ =
      g_signal_connect(get_buffer()->gobj(), "insert-text", G_CALLBACK(&TMemo::keep_savable), this);
}

std::string TMemo::text() const {
  GtkTextBuffer* buffer = const_cast<GtkTextBuffer*>(get_buffer()->gobj());
  GtkTextIter start;
  GtkTextIter end;
  gtk_text_buffer_get_bounds(buffer, &start, &end);
  // A character takes at most four bytes of UTF-8.
  ensure_room_to_copy(4 * static_cast<std::size_t>(gtk_text_buffer_get_char_count(buffer)));
  const std::unique_ptr<char, decltype(&g_free)> text(
      gtk_text_buffer_get_text(buffer, &start, &end, TRUE), &g_free);
  return std::string(text.get());
}

void TMemo::set_decoded(const text::Decoded& decoded) {
  set_whole_text(decoded.utf8);
  encoding_ = decoded.encoding;
}

void TMemo::convert(bool (*conversion)(std::string& utf8, text::Encoding encoding)) {
  std::string text = this->text();
  if (conversion(text, encoding_)) {
    set_whole_text(text);
  }
}

void TMemo::set_whole_text(std::string_view utf8) {
  ensure_room_to_show(utf8.size());
  GtkTextBuffer* buffer = get_buffer()->gobj();
  // Decoded and case-converted text is savable by construction: scanning it would be wasted.
  g_signal_handler_block(buffer, keep_savable_handler_);
  // The limits on the decoded text keep its length within GTK's int. GTK's set_text leaves no
  // undo history, as a Win32 edit control forgets it when given its whole text; the history would
  // otherwise keep a copy of the file.
  gtk_text_buffer_set_text(buffer, utf8.data(), static_cast<int>(utf8.size()));
  g_signal_handler_unblock(buffer, keep_savable_handler_);
}

void TMemo::keep_savable(GtkTextBuffer* buffer, GtkTextIter* position, const char* inserted,
                         int length, gpointer memo) {
  const text::Encoding encoding = static_cast<TMemo*>(memo)->encoding_;
  const std::string_view utf8(inserted, static_cast<std::size_t>(length));
  if (text::can_hold(utf8, encoding)) {
    return;
  }
  g_signal_stop_emission_by_name(buffer, "insert-text");
  // The iterator is the inserter's own: it must end up after the text, as the default leaves it.
  const std::string filtered = text::filter_insertion(utf8, encoding);
  gtk_text_buffer_insert(buffer, position, filtered.data(), static_cast<int>(filtered.size()));
}

}  // namespace filemap::app
