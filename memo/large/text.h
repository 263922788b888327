// The large view's widget and all it does: shows the segments that are visible, keeps the
// caret and the selection, and turns keys, the input method, the mouse and the clipboard into
// edits through the Editor. Its parts live in files of their own: text.cpp (state, scrolling,
// edits), pending.cpp (a text not yet whole), draw.cpp, caret.cpp (geometry and caret movement),
// input.cpp (keys, input method, mouse, focus, blinking), surrounding.cpp (the text around the
// caret that input methods read and delete), clipboard.cpp, paste.cpp, menu.cpp and
// accessible.cpp (what screen readers are told; the text itself through accessible_text.h).
#pragma once

#include <gtkmm/eventcontrollerfocus.h>
#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/gestureclick.h>
#include <gtkmm/gesturedrag.h>
#include <gtkmm/widget.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/document.h"
#include "editing/editor.h"
#include "editing/scroll_model.h"
#include "memo/context_menu.h"
#include "memo/input_queue.h"
#include "memo/large/accessible_text.h"
#include "memo/large/gtype.h"
#include "memo/large/layouts.h"
#include "memo/view.h"

namespace filemap::memo::large {

// Pixels between the widget's sides and the text, as the small view has.
inline constexpr int kSideMargin = 2;
// How long the accessible description of the text's size may lag behind an edit.
inline constexpr unsigned kDescriptionDelayMs = 300;

class LargeText final : public WidgetHooks {
 public:
  LargeText(document::Document& document, editing::Editor& editor);
  LargeText(const LargeText&) = delete;
  LargeText& operator=(const LargeText&) = delete;
  ~LargeText();

  [[nodiscard]] Gtk::Widget& widget() { return *widget_; }
  void show_anew();
  void show_changed(const document::Change& change);
  [[nodiscard]] Selection selection() const { return selection_; }
  void select(Selection selection);

  // Whether the text is whole. While its rest is still being copied the user works on the text
  // as far as it has come; what would reach past it (Ctrl+A, Ctrl+End), and a character beyond
  // ASCII while the text may still turn out windows-1251 (its bytes would differ), first has
  // `finish` make the text whole, on the spot. The window takes no event meanwhile, so whatever
  // comes after runs after it, in the order it came.
  enum class Pending { kNone, kRest };
  void set_pending(Pending pending, std::function<void()> finish = {});
  // Where input waits behind a paste on its way, the memo's for all its views.
  void set_input_queue(InputQueue& queue) { queue_ = &queue; }
  // The text grew at its end past old_size bytes; recoded: its encoding became windows-1251.
  // Caret, selection and what is in sight stay.
  void show_appended(std::size_t old_size, bool recoded);
  // The pointer says that work goes on.
  void show_busy(bool busy);

  // For the tests: where the view stands.
  [[nodiscard]] const editing::ScrollModel& scroll() const { return scroll_; }
  // Where the caret is drawn, in the widget's pixels, if it is near the view.
  [[nodiscard]] std::optional<Gdk::Rectangle> caret_rectangle();
  // The input method's context, as the view's keys reach it.
  [[nodiscard]] GtkIMContext* input_method() { return im_; }
  // Whether the caret is still to blink (it stops after gtk-cursor-blink-timeout).
  [[nodiscard]] bool blinking() const { return blinking_.connected(); }
  // For the tests: the rows drawn in the view, top to bottom: each one's first byte and top.
  struct DrawnRow {
    std::size_t start;
    double top;
  };
  [[nodiscard]] std::vector<DrawnRow> rows_drawn();

 private:
  enum class Unit { kCharacter, kWord, kLine };
  struct Place {
    std::shared_ptr<const Laid> laid;
    double y;  // the segment's top, in widget pixels
  };

  // WidgetHooks.
  void snapshot(GtkSnapshot* snapshot) override;
  void allocated(int width, int height) override;
  void vadjustment_set(GtkAdjustment* adjustment) override;
#if GTK_CHECK_VERSION(4, 14, 0)
  [[nodiscard]] const AccessibleText& accessible_text() const override {
    return accessible_text_;
  }
#endif

  // text.cpp: laying out, scrolling, edits.
  [[nodiscard]] double segment_height(const editing::Segment& segment);
  void check_font();
  void relayout_keeping_top(const std::function<void()>& relayout);
  void sync_adjustment();
  void on_value_changed();
  void after_scroll();
  void edit(std::string_view utf8, editing::EditKind kind);
  void type_line_break();
  void edit_range(std::size_t begin, std::size_t end, std::string_view utf8,
                  editing::EditKind kind);
  void after_edit(const document::Change& change);
  void undo();
  void redo();

  // caret.cpp: geometry and caret movement.
  [[nodiscard]] std::vector<Place> visible();
  [[nodiscard]] std::optional<Place> place_of(std::size_t byte);
  // A point's byte: the gap between characters nearest to it, or the character under it.
  enum class Pick { kNearestGap, kCharacter };
  [[nodiscard]] std::size_t byte_at(double x, double y, Pick pick = Pick::kNearestGap);
  [[nodiscard]] static int display_index(const Laid& laid, std::size_t byte);
  void move_caret(std::size_t caret, bool extend);
  void keep_caret_in_view();
  [[nodiscard]] std::size_t char_before(std::size_t byte) const;
  [[nodiscard]] std::size_t char_after(std::size_t byte) const;
  [[nodiscard]] std::size_t word_start_before(std::size_t byte) const;
  [[nodiscard]] std::size_t word_end_after(std::size_t byte) const;
  [[nodiscard]] Selection word_around(std::size_t byte) const;
  [[nodiscard]] std::size_t reach_back(std::size_t byte) const;
  [[nodiscard]] std::size_t reach_on(std::size_t byte) const;
  [[nodiscard]] std::size_t vertical(std::size_t byte, int rows);
  [[nodiscard]] std::size_t row_edge(std::size_t byte, bool end);
  void page(int direction, bool extend);
  void select_unit_at(std::size_t byte, Unit unit);
  void extend_by_unit(std::size_t byte);

  // input.cpp
  void set_up_input();
  bool on_key(guint keyval, Gdk::ModifierType state);
  bool on_movement_key(guint keyval, bool control, bool shift);
  void on_commit(std::string_view utf8);
  void on_preedit_changed();
  void lay_preedit();
  void on_press(int count, double x, double y);
  void press(int count, double x, double y, guint button, Gdk::ModifierType state);
  void on_drag(double dx, double dy);
  void on_drag_end();
  bool auto_scroll();
  void on_focus(bool in);
  void restart_blink();
  [[nodiscard]] int blink_cycle_ms() const;
  void schedule_blink(int delay_ms);
  bool blink();
  void update_im_location();

  // surrounding.cpp
  void set_up_surrounding();
  // The character boundary nearest to `position` on the way to `toward`.
  [[nodiscard]] std::size_t boundary_toward(std::size_t position, std::size_t toward) const;
  void give_surrounding();
  void delete_surrounding(int offset, int n_chars);

  // clipboard.cpp
  void copy(const Glib::RefPtr<Gdk::Clipboard>& clipboard);
  void cut();
  void paste(const Glib::RefPtr<Gdk::Clipboard>& clipboard);
  void delete_selection();
  void selection_to_primary();
  void primary_changed();
  void settle_primary();
  void withdraw_primary();
  [[nodiscard]] bool owns_primary();

  // menu.cpp
  void set_up_menu();
  void show_menu(double x, double y);
  void enable_actions();

  // pending.cpp
  // Whether what came may go on now. Behind a paste on its way it waits, to run as `replay`
  // once the paste has landed; when it `needs_whole` text, the text is made whole first, which
  // may have put another view in this one's place (a rest that failed).
  [[nodiscard]] bool go_on(bool needs_whole, std::function<void()> replay);
  // The text made whole now; whether this view is still there.
  [[nodiscard]] bool make_whole();
  // Whether a character beyond ASCII needs the whole text (its encoding may still change).
  [[nodiscard]] bool beyond_ascii_waits() const;

  // paste.cpp
  struct Paste;
  // This program's own copy, when the clipboard holds one in this text's encoding: its pieces
  // go in as they are, at once. Whether it was.
  bool paste_shared(GdkContentProvider* content);
  // Another program's text, read in blocks as it comes and made ready on a thread of its own;
  // a `local` one (another view's) taken from GTK as a string.
  void read_pasted(const Glib::RefPtr<Gdk::Clipboard>& clipboard, bool local);
  void splice_in(std::size_t begin, std::size_t end, const document::Document& source,
                 std::size_t from, std::size_t to);
  void land_paste(document::Document pasted);
  void end_paste();
  // A paste on its way is given up (a new text, the view going, an owner that never answers):
  // what waits behind it runs.
  void drop_paste();
  void give_up_paste();
  [[nodiscard]] bool edit_waits(std::string_view utf8) const;

  // accessible.cpp
  void describe_for_screen_readers();
  void describe_soon();
  [[nodiscard]] std::size_t reading_focus();

  document::Document& document_;
  editing::Editor& editor_;
  Gtk::Widget* widget_ = nullptr;
  GtkAdjustment* vadjustment_ = nullptr;
  gulong value_handler_ = 0;
  bool configuring_ = false;
  bool relaying_changed_ = false;  // a case conversion's segments are laid out again
  LayoutCache layouts_;
  editing::ScrollModel scroll_;
  std::string font_key_;
  int width_ = 0;
  int height_ = 0;

  Selection selection_;
  std::optional<double> goal_x_;  // Up/Down keep the column they started in
  Unit drag_unit_ = Unit::kCharacter;
  std::size_t drag_origin_ = 0;  // the unit first pressed, for word and line drags
  bool dragging_ = false;
  double drag_x_ = 0;
  double drag_y_ = 0;
  double press_x_ = 0;
  double press_y_ = 0;
  sigc::connection auto_scrolling_;

  GtkIMContext* im_ = nullptr;  // a GtkIMMulticontext; gtkmm 4.8 wraps none
  std::string preedit_;
  int preedit_cursor_ = 0;
  Pango::AttrList preedit_attributes_;
  Glib::RefPtr<Gtk::EventControllerKey> keys_;
  Glib::RefPtr<Gtk::EventControllerFocus> focus_;
  Glib::RefPtr<Gtk::GestureClick> clicks_;
  Glib::RefPtr<Gtk::GestureDrag> drags_;
  bool focused_ = false;
  bool caret_on_ = true;
  std::int64_t blinked_ms_ = 0;
  sigc::connection blinking_;

  // What this view last put on the primary selection (a weak reference) and of which bytes.
  GWeakRef primary_{};
  std::optional<Selection> primary_range_;
  sigc::connection primary_settling_;

  Pending pending_ = Pending::kNone;
  std::function<void()> finish_;
  InputQueue own_queue_;  // until the memo gives its own
  InputQueue* queue_ = &own_queue_;
  std::shared_ptr<Paste> paste_;  // while another program's text is on its way

  // Pastes that arrive after the view is gone find this expired.
  std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
  std::optional<ContextMenu> menu_;
  sigc::connection describing_;
  AccessibleText accessible_text_{widget_->gobj(), document_};
};

}  // namespace filemap::memo::large
