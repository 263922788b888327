// Memo1's stand-in: a GTK text view, which holds UTF-8, over a document that holds the text as
// the file's own bytes. The document is the text's truth: save and case work on it; the view
// shows it decoded and sends every edit made in it (typing, paste, GTK's undo and redo) back.
// The view lets in only what the document's encoding can hold, so a save writes back the bytes
// read.
#pragma once

#include <gtkmm/builder.h>
#include <gtkmm/textview.h>

#include <climits>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "document/document.h"
#include "text/codec.h"

namespace filemap::app {

class TMemo : public Gtk::TextView {
 public:
  // GTK's text buffer counts bytes and characters in int: a longer text cannot go in.
  static constexpr std::size_t kMaxText = INT_MAX;

  TMemo(BaseObjectType* cobject, const Glib::RefPtr<Gtk::Builder>& builder);

  [[nodiscard]] const document::Document& document() const { return document_; }
  [[nodiscard]] text::Encoding encoding() const { return document_.encoding(); }

  // The document becomes the whole text in one step. This and convert throw std::bad_alloc,
  // with the memo unchanged, when the text decoded would be longer than kMaxText or GTK would
  // have no room.
  void set_document(document::Document document);

  // Converts the whole text in its encoding; when no letter changes, the memo is left alone,
  // caret and scroll position included.
  void convert(std::optional<document::Change> (document::Document::*conversion)());

 private:
  // The length of the document's text in UTF-8, and room for it in the view and in a string to
  // hand it over in. Throws std::bad_alloc when there is none or it is longer than kMaxText.
  [[nodiscard]] static std::size_t decoded_length(const document::Document& document);
  [[nodiscard]] static std::string room_to_show(const document::Document& document);
  // The view shows the document afresh, decoded into that room; nothing is sent back.
  void show_document(std::string utf8);
  // An edit in the view, done to the document at the same place.
  void insert_into_document(std::size_t at_char, std::string_view utf8, std::size_t chars);
  void erase_from_document(std::size_t begin_char, std::size_t end_char);
  void replace_from_view(std::size_t begin_char, std::size_t end_char, std::size_t view_begin,
                         std::size_t view_end);

  static void keep_savable(GtkTextBuffer* buffer, GtkTextIter* position, const char* inserted,
                           int length, gpointer memo);
  static void forward_insertion(GtkTextBuffer* buffer, GtkTextIter* end, const char* inserted,
                                int length, gpointer memo);
  // GTK's text view validates the lines a change leaves on screen, and moves its scroll
  // adjustments to fit them, when it is next allocated, or else from inside its next drawing.
  // Moved while the window draws, the adjustments make the scroll bar queue an allocation of its
  // trough that no later layout gives (GTK 4.8): the thumb is gone for good. Every change
  // therefore queues the view's allocation, so that the layout phase of the same frame moves them.
  static void lay_out_in_this_frame(GtkTextBuffer* buffer, gpointer memo);
  static void note_deletion(GtkTextBuffer* buffer, GtkTextIter* start, GtkTextIter* end,
                            gpointer memo);
  static void forward_deletion(GtkTextBuffer* buffer, GtkTextIter* start, GtkTextIter* end,
                               gpointer memo);

  gulong keep_savable_handler_ = 0;
  gulong forward_insertion_handler_ = 0;
  gulong note_deletion_handler_ = 0;
  gulong forward_deletion_handler_ = 0;
  // The characters a deletion under way takes, noted before GTK removes them.
  std::size_t deleting_begin_ = 0;
  std::size_t deleting_end_ = 0;

  // Typed into a memo that no file has filled, text is UTF-8, as Linux text files are.
  document::Document document_{text::Encoding::kUtf8};
};

}  // namespace filemap::app
