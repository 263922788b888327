// Memo1: the memo over the file's text, in its scrolled window. The text's truth is a document
// of the file's own bytes; what shows it is one of two views, chosen when the whole text is set:
// GTK's text view for small texts (fast there, and read by screen readers), a view of our own that
// lays out only what is visible for anything larger. The window and the tests talk to the memo
// through this interface only, never to a view's toolkit parts.
#pragma once

#include <gtkmm/builder.h>
#include <gtkmm/scrolledwindow.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

#include "document/document.h"
#include "editing/editor.h"
#include "memo/view.h"
#include "text/codec.h"

namespace filemap::memo {

class TMemo : public Gtk::ScrolledWindow {
 public:
  enum class ViewKind { kSmall, kLarge };

  // GTK's text view is quick, and read whole by screen readers, for a text shorter than this with
  // every line (in bytes, its line break left out) shorter than that; Pango shapes a paragraph
  // whole, so one long line makes it slow.
  static constexpr std::size_t kSmallTextBelow = std::size_t{4} << 20;
  static constexpr std::size_t kSmallLineBelow = std::size_t{16} << 10;
  struct ViewChoice {
    std::size_t small_text_below = kSmallTextBelow;
    std::size_t small_line_below = kSmallLineBelow;
  };
  // A choice that gives every text (but one of SIZE_MAX bytes) to one view.
  [[nodiscard]] static ViewChoice only(ViewKind kind);

  // For Gtk::Builder::get_widget_derived.
  TMemo(BaseObjectType* cobject, const Glib::RefPtr<Gtk::Builder>& builder);
  ~TMemo() override;

  [[nodiscard]] const document::Document& document() const { return document_; }
  [[nodiscard]] text::Encoding encoding() const { return document_.encoding(); }
  [[nodiscard]] bool busy() const { return false; }

  // The document becomes the whole text in one step, with no undo history; the view is chosen
  // for it. Throws std::bad_alloc, with the memo unchanged, when there is no room to show it.
  void set_document(document::Document document);
  // The whole text as a user's UTF-8 (characters the encoding cannot hold become '?'), in the
  // encoding the memo has, as GTK's set_text does: no undo history.
  void set_text(std::string_view utf8);

  // Converts the whole text in its encoding as one undo step; when no letter changes, the memo is
  // left alone, caret and scroll position included.
  void convert(std::optional<document::Change> (document::Document::*conversion)());

  [[nodiscard]] Selection selection() const;
  void select(Selection selection);
  // Where the caret is drawn, in the memo's own pixels; nullopt when the view cannot tell (a caret
  // far from what the own view shows).
  [[nodiscard]] std::optional<Gdk::Rectangle> caret_rectangle();

  // The widget shown now, which takes the focus and the keys.
  [[nodiscard]] Gtk::Widget& view();
  [[nodiscard]] ViewKind view_kind() const { return view_kind_; }

  // For tests and benchmarks, which need one view whatever the text: the text shown now moves to
  // the view the choice gives it, and so does every text set later.
  void set_view_choice(ViewChoice choice);

  // What names the memo to screen readers; each view the memo shows is labelled by it.
  void set_labelled_by(Gtk::Widget& label);

 protected:
  // The memo takes the focus in its view, as the form's tab order and a click give it.
  bool grab_focus_vfunc() override;

 private:
  [[nodiscard]] ViewKind kind_for_text() const;
  // The document became another text as a whole: the view for it shows it.
  void show_whole_text();
  void install(ViewKind kind, std::unique_ptr<View> view);

  // Typed into a memo that no file has filled, text is UTF-8, as Linux text files are.
  document::Document document_{text::Encoding::kUtf8};
  editing::Editor editor_{document_};
  ViewChoice choice_;
  Gtk::Widget* label_ = nullptr;
  ViewKind view_kind_ = ViewKind::kSmall;
  std::unique_ptr<View> view_;
};

}  // namespace filemap::memo
