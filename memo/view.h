// What the memo asks of the view that shows its document. A view edits the document only
// through an Editor, so that typing, undo and the case buttons take one road in both views. A view
// that goes takes its widget out of the memo first, with nothing of it left to call back.
#pragma once

#include <gtkmm/widget.h>

#include <cstddef>
#include <optional>

#include "document/document.h"

namespace filemap::memo {

// Byte positions in the document, each on a character boundary; anchor == caret: no selection.
struct Selection {
  std::size_t anchor = 0;
  std::size_t caret = 0;
  friend bool operator==(const Selection&, const Selection&) = default;
};

class View {
 public:
  View() = default;
  View(const View&) = delete;
  View& operator=(const View&) = delete;
  virtual ~View() = default;

  [[nodiscard]] virtual Gtk::Widget& widget() = 0;
  // The document became another text as a whole: shown from its start, caret there. Throws
  // std::bad_alloc, with the view as it was, when there is no room to show it.
  virtual void show_anew() = 0;
  // The document changed where `change` says with its length kept (a case conversion): caret,
  // selection and scroll position stay.
  virtual void show_changed(const document::Change& change) = 0;
  [[nodiscard]] virtual Selection selection() const = 0;
  virtual void select(Selection selection) = 0;
  // Where the caret is drawn, in the widget's pixels (the widget spans the memo's visible area);
  // nullopt when the view cannot tell, as the own view cannot for a caret far from what it shows.
  [[nodiscard]] virtual std::optional<Gdk::Rectangle> caret_rectangle() = 0;
};

}  // namespace filemap::memo
