// Memo1's stand-in: a GTK text view, which holds UTF-8, remembering which 8-bit encoding its text
// came in. It lets in only what that encoding can hold, so a save writes back the bytes read.
#pragma once

#include <gtkmm/builder.h>
#include <gtkmm/textview.h>

#include <climits>
#include <cstddef>
#include <string>
#include <string_view>

#include "text/codec.h"

namespace filemap::app {

class TMemo : public Gtk::TextView {
 public:
  // GTK's text buffer counts bytes and characters in int: a longer text cannot go in.
  static constexpr std::size_t kMaxText = INT_MAX;

  TMemo(BaseObjectType* cobject, const Glib::RefPtr<Gtk::Builder>& builder);

  [[nodiscard]] text::Encoding encoding() const { return encoding_; }
  // Throws std::bad_alloc, before GTK is asked, when there is no room for the copy.
  [[nodiscard]] std::string text() const;

  // The decoded file becomes the whole text in one step, in the encoding the decoder chose. This
  // and convert throw std::bad_alloc, with the memo unchanged, when GTK would have no room.
  void set_decoded(const text::Decoded& decoded);

  // Converts the whole text in its encoding; when the conversion reports no change, the memo is
  // left alone, caret and scroll position included.
  void convert(bool (*conversion)(std::string& utf8, text::Encoding encoding));

 private:
  void set_whole_text(std::string_view utf8);
  static void keep_savable(GtkTextBuffer* buffer, GtkTextIter* position, const char* inserted,
                           int length, gpointer memo);

  gulong keep_savable_handler_ = 0;

  // Typed into a memo that no file has filled, text is UTF-8, as Linux text files are.
  text::Encoding encoding_ = text::Encoding::kUtf8;
};

}  // namespace filemap::app
