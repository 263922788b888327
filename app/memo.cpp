#include "app/memo.h"

namespace filemap::app {

TMemo::TMemo(BaseObjectType* cobject, const Glib::RefPtr<Gtk::Builder>&) : Gtk::TextView(cobject) {
  // Before the buffer's own handler, which does the inserting.
  get_buffer()->signal_insert().connect(sigc::mem_fun(*this, &TMemo::keep_savable), false);
}

std::string TMemo::text() const {
  return get_buffer()->get_text(true).release();
}

void TMemo::set_decoded(const text::Decoded& decoded) {
  encoding_ = decoded.encoding;
  set_whole_text(decoded.utf8);
}

void TMemo::convert(void (*conversion)(std::string& utf8, text::Encoding encoding)) {
  const std::string present = text();
  std::string converted = present;
  conversion(converted, encoding_);
  if (converted != present) {
    set_whole_text(converted);
  }
}

void TMemo::set_whole_text(std::string_view utf8) {
  GtkTextBuffer* buffer = get_buffer()->gobj();
  // As a Win32 edit control does when given its whole text, the memo forgets its undo history,
  // which would otherwise keep a copy of the file.
  gtk_text_buffer_begin_irreversible_action(buffer);
  // The limits on the decoded text keep its length within GTK's int.
  gtk_text_buffer_set_text(buffer, utf8.data(), static_cast<int>(utf8.size()));
  gtk_text_buffer_end_irreversible_action(buffer);
}

void TMemo::keep_savable(Gtk::TextBuffer::iterator& position, const Glib::ustring& inserted, int) {
  if (text::can_hold(inserted.raw(), encoding_)) {
    return;
  }
  const auto buffer = get_buffer();
  g_signal_stop_emission_by_name(buffer->gobj(), "insert-text");
  // The iterator is the inserter's own: it must end up after the text, as the default does.
  position = buffer->insert(position, text::filter_insertion(inserted.raw(), encoding_));
}

}  // namespace filemap::app
