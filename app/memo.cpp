#include "app/memo.h"

#include <memory>
#include <new>
#include <utility>

#include "app/address_room.h"

namespace filemap::app {

namespace {

std::size_t offset_of(const GtkTextIter* iter) {
  return static_cast<std::size_t>(gtk_text_iter_get_offset(iter));
}

}  // namespace

TMemo::TMemo(BaseObjectType* cobject, const Glib::RefPtr<Gtk::Builder>&) : Gtk::TextView(cobject) {
  GtkTextBuffer* buffer = get_buffer()->gobj();
  // C handlers, as gtkmm's signal_insert would copy every insertion, a whole file's included,
  // into a ustring. "insert-text" runs its default handler, which does the inserting, after the
  // filter and before the forwarding; "delete-range" likewise between noting and forwarding.
  keep_savable_handler_ =
      g_signal_connect(buffer, "insert-text", G_CALLBACK(&TMemo::keep_savable), this);
  forward_insertion_handler_ =
      g_signal_connect_after(buffer, "insert-text", G_CALLBACK(&TMemo::forward_insertion), this);
  note_deletion_handler_ =
      g_signal_connect(buffer, "delete-range", G_CALLBACK(&TMemo::note_deletion), this);
  forward_deletion_handler_ =
      g_signal_connect_after(buffer, "delete-range", G_CALLBACK(&TMemo::forward_deletion), this);
  g_signal_connect_after(buffer, "changed", G_CALLBACK(&TMemo::lay_out_in_this_frame), this);
}

void TMemo::set_document(document::Document document) {
  std::string utf8 = room_to_show(document);
  document_ = std::move(document);
  show_document(std::move(utf8));
}

void TMemo::convert(std::optional<document::Change> (document::Document::*conversion)()) {
  // Room for the view's copy is taken first, so that the old text's pieces can go as soon as the
  // converted ones are there: the view keeps no undo step for its whole text, so neither does the
  // document. Case partners have one length in UTF-8 in both encodings, so the room still fits.
  std::string utf8 = room_to_show(document_);
  if (!(document_.*conversion)()) {
    return;
  }
  document_.clear_history();
  show_document(std::move(utf8));
}

std::size_t TMemo::decoded_length(const document::Document& document) {
  std::size_t length = 0;
  document.for_each_piece(0, document.size_bytes(), [&](std::string_view run) {
    length += text::decoded_length(run, document.encoding());
  });
  return length;
}

std::string TMemo::room_to_show(const document::Document& document) {
  const std::size_t length = decoded_length(document);
  if (length > kMaxText) {
    throw std::bad_alloc();
  }
  ensure_room_to_show(length);
  std::string utf8;
  text::reserve_decoded(utf8, length);
  return utf8;
}

void TMemo::show_document(std::string utf8) {
  // Into room already taken: nothing here throws, so GTK and the document never part.
  document_.for_each_piece(0, document_.size_bytes(), [&](std::string_view run) {
    text::append_decoded(utf8, run, document_.encoding());
  });
  // GTK takes the text in one insertion of one string ending in a zero byte: its accessibility
  // layer reads the inserted text up to there.
  GtkTextBuffer* buffer = get_buffer()->gobj();
  const gulong handlers[] = {keep_savable_handler_, forward_insertion_handler_,
                             note_deletion_handler_, forward_deletion_handler_};
  for (const gulong handler : handlers) {
    g_signal_handler_block(buffer, handler);
  }
  // GTK's set_text leaves no undo history, as a Win32 edit control forgets it when given its
  // whole text; the history would otherwise keep a copy of the file.
  gtk_text_buffer_set_text(buffer, utf8.data(), static_cast<int>(utf8.size()));
  for (const gulong handler : handlers) {
    g_signal_handler_unblock(buffer, handler);
  }
}

void TMemo::insert_into_document(std::size_t at_char, std::string_view utf8, std::size_t chars) {
  const std::size_t at = document_.byte_of_char(at_char);
  // GTK counts CR and LF as two characters and may be told to insert between them; the document
  // keeps a CRLF whole, so its edit takes in the pair.
  if (!document_.is_char_boundary(at)) {
    replace_from_view(at_char - 1, at_char + 1, at_char - 1, at_char + chars + 1);
    return;
  }
  if (encoding() == text::Encoding::kUtf8) {
    (void)document_.insert(at, utf8);
  } else {
    (void)document_.insert(at, text::encode(utf8, encoding()));
  }
}

void TMemo::erase_from_document(std::size_t begin_char, std::size_t end_char) {
  const std::size_t begin = document_.byte_of_char(begin_char);
  const std::size_t end = document_.byte_of_char(end_char);
  const bool begin_inside = !document_.is_char_boundary(begin);
  const bool end_inside = !document_.is_char_boundary(end);
  if (!begin_inside && !end_inside) {
    (void)document_.erase(begin, end);
    return;
  }
  // A deletion that splits a CRLF: the document replaces the whole pair's span with what the
  // view kept of it.
  const std::size_t from = begin_char - (begin_inside ? 1 : 0);
  const std::size_t to = end_char + (end_inside ? 1 : 0);
  replace_from_view(from, to, from, begin_char + (to - end_char));
}

void TMemo::replace_from_view(std::size_t begin_char, std::size_t end_char, std::size_t view_begin,
                              std::size_t view_end) {
  GtkTextBuffer* buffer = get_buffer()->gobj();
  GtkTextIter start;
  GtkTextIter end;
  gtk_text_buffer_get_iter_at_offset(buffer, &start, static_cast<int>(view_begin));
  gtk_text_buffer_get_iter_at_offset(buffer, &end, static_cast<int>(view_end));
  const std::unique_ptr<char, decltype(&g_free)> utf8(
      gtk_text_buffer_get_text(buffer, &start, &end, TRUE), &g_free);
  const std::string bytes = text::encode(utf8.get(), encoding());
  (void)document_.replace(document_.byte_of_char(begin_char), document_.byte_of_char(end_char),
                          bytes);
}

void TMemo::keep_savable(GtkTextBuffer* buffer, GtkTextIter* position, const char* inserted,
                         int length, gpointer memo) {
  const text::Encoding encoding = static_cast<TMemo*>(memo)->encoding();
  const std::string_view utf8(inserted, static_cast<std::size_t>(length));
  if (text::can_hold(utf8, encoding)) {
    return;
  }
  g_signal_stop_emission_by_name(buffer, "insert-text");
  // The iterator is the inserter's own: it must end up after the text, as the default leaves it.
  // The filtered insertion reaches the document through its own emission.
  const std::string filtered = text::filter_insertion(utf8, encoding);
  gtk_text_buffer_insert(buffer, position, filtered.data(), static_cast<int>(filtered.size()));
}

void TMemo::forward_insertion(GtkTextBuffer*, GtkTextIter* end, const char* inserted, int length,
                              gpointer memo) {
  const auto chars = static_cast<std::size_t>(g_utf8_strlen(inserted, length));
  static_cast<TMemo*>(memo)->insert_into_document(
      offset_of(end) - chars, {inserted, static_cast<std::size_t>(length)}, chars);
}

void TMemo::lay_out_in_this_frame(GtkTextBuffer*, gpointer memo) {
  gtk_widget_queue_allocate(GTK_WIDGET(static_cast<TMemo*>(memo)->gobj()));
}

void TMemo::note_deletion(GtkTextBuffer*, GtkTextIter* start, GtkTextIter* end, gpointer memo) {
  auto* self = static_cast<TMemo*>(memo);
  self->deleting_begin_ = offset_of(start);
  self->deleting_end_ = offset_of(end);
}

void TMemo::forward_deletion(GtkTextBuffer*, GtkTextIter*, GtkTextIter*, gpointer memo) {
  auto* self = static_cast<TMemo*>(memo);
  self->erase_from_document(self->deleting_begin_, self->deleting_end_);
}

}  // namespace filemap::app
