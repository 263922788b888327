// The view for small texts: GTK's text view, which holds UTF-8, mirroring the document (the
// text's truth, in the file's own bytes). Every edit a user makes in it (typing, paste, cut,
// drop, deletions) is sent to the Editor; GTK's own undo is off, so undo and redo take the
// Editor's road too and are mirrored back. Screen readers read its whole text. A paste is the
// view's own (small_paste.cpp), so that one of any size keeps the window answering.
#pragma once

#include <glibmm/main.h>
#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/textview.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/document.h"
#include "editing/editor.h"
#include "memo/context_menu.h"
#include "memo/input_queue.h"
#include "memo/view.h"

namespace filemap::memo {

class SmallView final : public View {
  // GTK's text view, which presents the memo's context menu when it is placed.
  class TextView final : public Gtk::TextView {
   public:
    std::function<void()> allocated;

   private:
    void size_allocate_vfunc(int width, int height, int baseline) override;
  };

 public:
  SmallView(document::Document& document, editing::Editor& editor);
  ~SmallView() override;

  [[nodiscard]] Gtk::Widget& widget() override { return view_; }
  void show_anew() override;
  void show_changed(const document::Change& change) override;
  [[nodiscard]] Selection selection() const override;
  void select(Selection selection) override;
  [[nodiscard]] std::optional<Gdk::Rectangle> caret_rectangle() override;

  // The memo's: what waits behind a paste on its way; whether the document, as a paste left
  // it, is still one for this view; and what shows it otherwise, caret at a byte (this view goes).
  void attach(InputQueue& queue, std::function<bool()> still_fits,
              std::function<void(std::size_t caret)> show_elsewhere);

 private:
  struct Paste;
  // A deletion GTK made inside one user action, held back so that what the same action inserts
  // there (a selection typed over, a paste over a selection) reaches the Editor as one edit.
  struct PendingDeletion {
    std::size_t begin;  // bytes in the document
    std::size_t end;
    std::size_t at_char;  // where it was in the view
    editing::EditKind kind;
  };

  void connect_buffer_handlers();
  void add_key_handling();
  void add_context_menu();
  // small_paste.cpp. Ctrl+V, Shift+Insert and the menu's paste ("paste-clipboard") and a middle
  // click take the view's own road instead of GTK's.
  void add_pastes();
  // The clipboard's text goes where GTK's paste puts it: in place of the selection when `at`
  // (a character offset) is none or lies in it, at `at` otherwise.
  void paste(const Glib::RefPtr<Gdk::Clipboard>& clipboard, std::optional<std::size_t> at,
             bool scroll);
  void land_paste(document::Document pasted);
  // Puts the next part of what was pasted into GTK's buffer; false once all is in.
  bool feed_paste();
  // The paste has landed, or given up: what waited behind it runs.
  void end_paste();
  // A paste on its way goes, and what waited behind it runs: the text is shown anew.
  void drop_paste();
  // The paste on its way (there is one) and its marks in GTK's buffer go.
  void forget_paste();
  // A key while a paste is on its way waits behind it, to be handled anew once it has landed.
  bool hold_key(Gtk::EventControllerKey& keys);
  // At the pointer, or at the caret when opened from the keyboard.
  void show_menu(std::optional<Gdk::Rectangle> at);

  // The document changed where `change` says; the view's text follows, nothing is sent back.
  void mirror(const document::Change& change);
  // What the view's text is to have for `change`: its characters [begin_char, begin_char +
  // removed_chars) become utf8. Throws std::bad_alloc when there is no room to show it.
  struct Mirrored {
    std::size_t begin_char;
    std::size_t removed_chars;
    std::string utf8;
  };
  [[nodiscard]] Mirrored to_mirror(const document::Change& change);
  void undo_or_redo(bool redo);
  void after_edit();
  void update_actions();

  void forward_insertion(std::size_t at_char, std::string_view utf8);
  void note_deletion(std::size_t begin_char, std::size_t end_char);
  void forward_deletion();
  void flush_pending();
  // The view's span [begin_char, end_char) before an edit that leaves it [begin_char,
  // view_end_char) becomes that span's text in the document (an edit that split a CRLF).
  void forward_span(std::size_t begin_char, std::size_t end_char, std::size_t view_end_char);

  static void keep_savable(GtkTextBuffer* buffer, GtkTextIter* position, const char* inserted,
                           int length, gpointer self);
  static void type_own_line_break(GtkTextBuffer* buffer, GtkTextIter* position,
                                  const char* inserted, int length, gpointer self);
  static void forward_insertion_handler(GtkTextBuffer* buffer, GtkTextIter* end,
                                        const char* inserted, int length, gpointer self);
  static void note_deletion_handler(GtkTextBuffer* buffer, GtkTextIter* start, GtkTextIter* end,
                                    gpointer self);
  static void forward_deletion_handler(GtkTextBuffer* buffer, GtkTextIter* start, GtkTextIter* end,
                                       gpointer self);
  static void user_action_began(GtkTextBuffer* buffer, gpointer self);
  static void user_action_ended(GtkTextBuffer* buffer, gpointer self);
  // GTK's text view validates the lines a change leaves on screen, and moves its scroll
  // adjustments to fit them, when it is next allocated, or else from inside its next drawing.
  // Moved while the window draws, the adjustments make the scroll bar queue an allocation of its
  // trough that no later layout gives (GTK 4.8): the thumb is gone for good. Every change
  // therefore queues the view's allocation, so that the layout phase of the same frame moves them.
  // Validated inside that allocation, lines of a new height make the view queue a resize from
  // there, and GTK skips drawing the memo for a frame or more ("without a current allocation"):
  // a view that has been placed also has them validated at once, by a scroll of its vertical
  // adjustment ("value-changed"). Before it is placed that scroll would leave the text undrawn.
  static void lay_out_in_this_frame(GtkTextBuffer* buffer, gpointer self);

  // The document makes one line break of a CR and an LF wherever an edit brings them together;
  // GTK's buffer does so only where one insertion holds both, and otherwise keeps its lines as
  // they were: a CR typed before an LF ends a line of its own and the LF another, a deletion
  // between a lone CR and a lone LF leaves them so, and text put between a CR and its LF stays on
  // their line. The view shows such a pair as two line breaks, its caret can sit between the two
  // (where the document has no place), and once GTK joins them (a case conversion shows the
  // text anew) a caret left there makes GTK draw it past its line's end, with criticals.
  // Every edit of the view that leaves a CR before a place notes that place with a mark; once
  // GTK has finished handling the event, the view takes each such CR anew where GTK's lines
  // part from the text's, and a caret between a CR and its LF goes after the LF.
  void note_after_cr(std::size_t at_char);
  void mend_line_breaks();
  // Whether the CR before `after_cr` was taken anew.
  bool mend_line_break(std::size_t after_cr);
  // The character offset moved after the LF where it falls between a CR and its LF.
  [[nodiscard]] std::size_t on_boundary(std::size_t char_offset) const;

  // Every handler on the buffer, blocked while the view mirrors the document.
  class Mirroring {
   public:
    explicit Mirroring(SmallView& view);
    ~Mirroring();
    Mirroring(const Mirroring&) = delete;
    Mirroring& operator=(const Mirroring&) = delete;

   private:
    SmallView& view_;
  };

  document::Document& document_;
  editing::Editor& editor_;
  TextView view_;
  GtkTextBuffer* buffer_;
  std::optional<ContextMenu> menu_;
  sigc::connection restore_;
  // Places an edit left just after a CR, until mend_line_breaks runs.
  std::vector<GtkTextMark*> after_crs_;
  sigc::connection mending_;

  InputQueue* queue_ = nullptr;
  std::function<bool()> still_fits_;
  std::function<void(std::size_t)> show_elsewhere_;
  std::shared_ptr<Paste> paste_;
  // What a held key's replay finds gone once the view is.
  std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);

  gulong handlers_[7] = {};
  gulong lay_out_handler_ = 0;
  int user_action_depth_ = 0;
  std::optional<PendingDeletion> pending_;
  // Set for a deletion under way whose range splits a CRLF: the span forwarded whole.
  std::optional<std::pair<std::size_t, std::size_t>> split_span_;
  std::size_t deleting_begin_ = 0;
  std::size_t deleting_end_ = 0;
  // What the key being handled does to the text, for the Editor's grouping.
  editing::EditKind key_kind_ = editing::EditKind::kOther;
  // Enter is being handled: the LF GTK inserts for it (not what an input method commits) is to
  // become this, the text's own line break.
  std::optional<std::string_view> typed_line_break_;
};

}  // namespace filemap::memo
