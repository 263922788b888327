// Memo1: the memo over the file's text, in its scrolled window. The text's truth is a document
// of the file's own bytes; what shows it is one of two views, chosen when the whole text is set:
// GTK's text view for small texts (fast there, and read by screen readers), a view of our own that
// lays out only what is visible for anything larger. The window and the tests talk to the memo
// through this interface only, never to a view's toolkit parts.
#pragma once

#include <gtkmm/builder.h>
#include <gtkmm/scrolledwindow.h>

#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "document/document.h"
#include "editing/editor.h"
#include "memo/background.h"
#include "memo/input_queue.h"
#include "memo/view.h"
#include "text/codec.h"

namespace filemap::memo {

class LargeView;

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

  // The document becomes the whole text in one step, with no undo history; the view is chosen
  // for it. Throws std::bad_alloc, with the memo unchanged, when there is no room to show it.
  void set_document(document::Document document);
  // The whole text as a user's UTF-8 (characters the encoding cannot hold become '?'), in the
  // encoding the memo has, as GTK's set_text does: no undo history.
  void set_text(std::string_view utf8);

  enum class LetterCase { kUpper, kLower };
  // Converts the whole text in its encoding as one undo step; when no letter changes, the memo is
  // left alone, caret and scroll position included. At any size it is done before it returns.
  void convert(LetterCase to);

  // Whether a text of this many bytes shows in part first and its rest when it has come.
  [[nodiscard]] bool shows_in_part(std::size_t text_bytes) const;
  // Gives the text after the first part, made on a thread of its own; it may end early, by
  // throwing or returning, when `stop` is set.
  using Rest = std::function<document::Document(const std::atomic<bool>& stop)>;
  // The text becomes `first` at once, as with set_document, and `rest` is added at its end when
  // it comes, whatever was edited meanwhile; then done runs, on the main loop. When rest fails,
  // the memo goes back to the text it had before, and done is given the error. Throws
  // std::bad_alloc, with the memo unchanged, when there is no room to show `first`.
  void show_in_part(document::Document first, Rest rest,
                    std::function<void(std::exception_ptr)> done);
  // From show_in_part until the text is whole. Meanwhile the memo stays
  // usable (what needs the whole text has the work finished first: large/text.h) and its pointer
  // says that work goes on.
  [[nodiscard]] bool busy() const { return busy_; }
  // Ends the work at once, on this thread, as if it had ended by itself: the text is whole
  // afterwards. The window takes no event meanwhile; what the user does waits for it in order.
  void finish_work();
  // Runs what the user did elsewhere (a button) in its order with the memo's input: now, or
  // once a paste on its way has landed, as what was typed after it; `needs_whole`: with the
  // work finished first.
  void run_in_order(std::function<void()> action, bool needs_whole);
  // Emitted when busy() becomes false.
  [[nodiscard]] sigc::signal<void()>& signal_work_ended() { return work_ended_; }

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

  // For tests: runs on the thread of each work behind the first frame, before the work, so that
  // a test can hold it there and act while the text is not whole; it is to return once
  // `released` is set: when the work is stopped, or the window waits for its end.
  void set_work_gate(std::function<void(const std::atomic<bool>& released)> gate);

  // What names the memo to screen readers; each view the memo shows is labelled by it.
  void set_labelled_by(Gtk::Widget& label);

 protected:
  // The memo takes the focus in its view, as the form's tab order and a click give it.
  bool grab_focus_vfunc() override;

 private:
  [[nodiscard]] ViewKind kind_for_text() const;
  // The document became another text as a whole: the view for it shows it.
  void show_whole_text();
  void show_whole_text(ViewKind kind);
  void install(ViewKind kind, std::unique_ptr<View> view);
  // in_part.cpp
  void add_rest(document::Document rest);
  void start_work(std::function<void(const std::atomic<bool>&)> work,
                  std::function<void(std::exception_ptr)> finish);
  void launch_work();
  // The work is over: no thread, no pointer saying it goes on.
  void stop_work();
  void end_work();
  void show_busy(bool busy);
  // A view put in since the window was last laid out gets its place at once.
  void lay_out_view_now();
  // What goes on stops, and nothing it held runs: the text is set anew.
  void drop_work();

  // Typed into a memo that no file has filled, text is UTF-8, as Linux text files are.
  document::Document document_{text::Encoding::kUtf8};
  editing::Editor editor_{document_};
  ViewChoice choice_;
  Gtk::Widget* label_ = nullptr;
  // Declared before the views, which hand it what waits behind their pastes as they go.
  InputQueue input_queue_;
  ViewKind view_kind_ = ViewKind::kSmall;
  std::unique_ptr<View> view_;
  LargeView* large_ = nullptr;  // view_, when it is the own view

  std::function<void(const std::atomic<bool>&)> work_gate_;
  bool busy_ = false;
  // The work waits for the first frame to be painted.
  sigc::connection first_frame_;
  sigc::connection launch_at_the_latest_;
  std::function<void()> launch_;                 // until the work's thread starts
  std::shared_ptr<std::atomic<bool>> released_;  // the gate's, for the work of now
  std::unique_ptr<Background> work_;
  sigc::connection busy_sign_;
  sigc::signal<void()> work_ended_;
  // While the rest of the text comes: the text before it, for when it fails.
  std::optional<document::Document> before_rest_;
};

}  // namespace filemap::memo
