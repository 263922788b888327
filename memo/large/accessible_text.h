// What screen readers read of the large view. From GTK 4.14 the view's widget is a
// GtkAccessibleText (gtype.cpp) over a window of the text around the caret
// (editing/reading_window.h), and this answers GTK's questions about it and tells GTK how the
// window's text, the caret and the selection change. Offsets are characters from the window's
// start: AT-SPI has no way to say where a text given starts (GtkAccessibleText's get_offset is
// the offset under a point). GTK 4.8 has no such interface: there this tells nothing, and the
// view's description says that its text cannot be read.
#pragma once

#include <gtk/gtk.h>

#include <cstddef>
#include <string_view>

#include "document/document.h"
#include "memo/view.h"

#if GTK_CHECK_VERSION(4, 14, 0)
#include "editing/reading_window.h"
#endif

namespace filemap::memo::large {

class AccessibleText {
 public:
  AccessibleText(GtkWidget* widget, const document::Document& document);
  AccessibleText(const AccessibleText&) = delete;
  AccessibleText& operator=(const AccessibleText&) = delete;
  ~AccessibleText() = default;

  // `focus` is the byte the window is to hold: the caret, or the view's top when the caret is
  // out of sight.
  void shown_anew(Selection selection, std::size_t focus);
  // The document changed by `change`; the selection is already where the change put it.
  void edited(const document::Change& change, Selection selection, std::size_t focus);
  void moved(Selection selection, std::size_t focus);

  // What the view's description says after the text's size.
  [[nodiscard]] static std::string_view description_note();

#if GTK_CHECK_VERSION(4, 14, 0)
  // GtkAccessibleText's questions, in characters of the window.
  [[nodiscard]] GBytes* contents(unsigned start, unsigned end) const;
  [[nodiscard]] GBytes* contents_at(unsigned offset, GtkAccessibleTextGranularity granularity,
                                    unsigned* start, unsigned* end) const;
  [[nodiscard]] unsigned caret() const;
  [[nodiscard]] bool selection(gsize* count, GtkAccessibleTextRange** ranges) const;

 private:
  class Teller;
  void tell_caret(Selection selection, bool window_changed);

  GtkWidget* widget_;
  editing::ReadingWindow window_;
  // In characters of the window, as last told.
  std::size_t told_caret_ = 0;
  std::size_t told_anchor_ = 0;
#endif
};

}  // namespace filemap::memo::large
