/*
 * Holds the state of a view over a document and brings layouts, scroll position, adjustment and
 * screen readers in step after a change. Edits go through the editor, which returns the change
 * made; the selection is set from it, and after_edit then carries it to the layouts, the scroll
 * model and the caret. The scroll model asks the layout cache for segment heights, and the cache
 * reports new measurements back to it. Changes of width or font take another path, which remembers
 * the byte at the top, wraps again and places that byte's row back at the top.
 */
#include "memo/large/text.h"

#include <pangomm/context.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "editing/caret.h"
#include "editing/line_break.h"
#include "memo/barrier.h"
#include "memo/leave_parent.h"

namespace filemap::memo::large {

// The widget comes first because the layout cache is built on it. Sinking the floating reference
// makes this view an owner of the widget, and the destructor gives that reference back. The two
// lambdas tie layouts_ and scroll_ to each other.
LargeText::LargeText(document::Document& document, editing::Editor& editor)
    : document_(document),
      editor_(editor),
      widget_(Glib::wrap(GTK_WIDGET(g_object_ref_sink(new_text_widget(*this))))),
      layouts_(*widget_, document_,
               [this](std::size_t bytes, double height) {
                 if (!relaying_changed_) {
                   scroll_.measured(bytes, height);
                 }
               }),
      scroll_(document_,
              [this](const editing::Segment& segment) { return segment_height(segment); }) {
  g_weak_ref_init(&primary_, nullptr);
  vadjustment_set(vadjustment_of(widget_->gobj()));
  set_up_input();
  describe_for_screen_readers();
}

// Nothing of the widget calls back into the view once it is gone, even if the widget lives on.
LargeText::~LargeText() {
  drop_paste();
  withdraw_primary();
  g_weak_ref_clear(&primary_);
  GtkWidget* widget = widget_->gobj();
  detach_hooks(widget);
  for (const Glib::RefPtr<Gtk::EventController>& controller :
       std::initializer_list<Glib::RefPtr<Gtk::EventController>>{keys_, focus_, clicks_, drags_}) {
    widget_->remove_controller(controller);
  }
  auto_scrolling_.disconnect();
  blinking_.disconnect();
  describing_.disconnect();
  // The context may outlive this view if something else holds a reference, so its handlers go
  // before the view's own reference does.
  g_signal_handlers_disconnect_by_data(im_, this);
  gtk_im_context_set_client_widget(im_, nullptr);
  g_object_unref(im_);
  if (vadjustment_ != nullptr) {
    g_signal_handler_disconnect(vadjustment_, value_handler_);
    g_object_unref(vadjustment_);
  }
  menu_.reset();
  leave_parent(widget);
  // This gives back the reference taken in the constructor, after the last use of the widget here.
  g_object_unref(widget);
}

double LargeText::segment_height(const editing::Segment& segment) {
  return layouts_.height(segment);
}

void LargeText::show_anew() {
  // A text set anew is whole, and a paste on its way was for the text that went.
  pending_ = Pending::kNone;
  finish_ = nullptr;
  drop_paste();
  layouts_.clear();
  selection_ = {};
  withdraw_primary();
  goal_x_.reset();
  preedit_.clear();
  layouts_.set_preedit(std::nullopt);
  editor_.end_group();
  scroll_.reset();
  check_font();
  sync_adjustment();
  describe_for_screen_readers();
  accessible_text_.shown_anew(selection_, selection_.caret);
  restart_blink();
  widget_->queue_draw();
}

void LargeText::show_changed(const document::Change& change) {
  // Same length: every byte position keeps its place; only the drawn characters change, and
  // with them maybe how rows wrap. A caret in sight stays where it is drawn, else the top row
  // stays. What is laid out again here was measured before: the estimate of the text's height,
  // and so the scroll bar, stays as it was.
  std::optional<Gdk::Rectangle> caret = caret_rectangle();
  // A caret that is even partly cut off by the top or bottom edge counts as out of sight.
  if (caret && (caret->get_y() < 0 || caret->get_y() + caret->get_height() > height_)) {
    caret.reset();
  }
  // The flag is cleared by a destructor so that an exception or early exit cannot leave it on,
  // which would keep later measurements from reaching scroll_.
  struct Relaying {
    bool& on;
    ~Relaying() { on = false; }
  };
  relaying_changed_ = true;
  const Relaying relaying{relaying_changed_};
  layouts_.forget_overlapping(change.begin, change.begin + change.inserted);
  primary_changed();
  scroll_.refresh(scroll_.anchor().segment.begin);
  if (const auto moved = caret ? caret_rectangle() : std::nullopt;
      moved && moved->get_y() != caret->get_y()) {
    // If the caret was drawn at y 120 and would now be at 140, scrolling by 20 puts it back at
    // 120.
    scroll_.scroll_by(moved->get_y() - caret->get_y());
  }
  sync_adjustment();
  accessible_text_.edited(change, selection_, reading_focus());
  widget_->queue_draw();
}

void LargeText::select(Selection selection) {
  selection_ = selection;
  if (!preedit_.empty()) {
    lay_preedit();
  }
  goal_x_.reset();
  editor_.end_group();
  keep_caret_in_view();
  selection_to_primary();
}

void LargeText::allocated(int width, int height) {
  const bool rewrap = width != width_;
  width_ = width;
  height_ = height;
  check_font();
  if (rewrap) {
    relayout_keeping_top([this] {
      // Pango takes a negative width as no wrapping, so at least one pixel is kept. A width of 402
      // leaves 398 pixels, while a width of 3 would give -1 and becomes 1.
      layouts_.set_width(std::max(width_ - 2 * kSideMargin, 1) * PANGO_SCALE);
      scroll_.forget_measures();
    });
  }
  scroll_.set_page(height);
  sync_adjustment();
  if (menu_) {
    menu_->present();
  }
  update_im_location();
}

// A change of font or scale shows in the Pango context; the layouts are made again for it.
void LargeText::check_font() {
  // Scale factor and resolution are part of the key because either can change the measurements
  // while the font's description stays the same. An unchanged key ends the check early, so it can
  // run at each allocation.
  const Glib::RefPtr<Pango::Context> context = widget_->get_pango_context();
  const Pango::FontDescription font = context->get_font_description();
  std::string key = font.to_string();
  key += ' ';
  key += std::to_string(widget_->get_scale_factor());
  key += ' ';
  key += std::to_string(pango_cairo_context_get_resolution(context->gobj()));
  if (key == font_key_) {
    return;
  }
  font_key_ = std::move(key);
  const Pango::FontMetrics metrics = context->get_metrics(font);
  const double row = std::ceil(static_cast<double>(metrics.get_height()) / PANGO_SCALE);
  const double char_width =
      std::max(1.0, static_cast<double>(metrics.get_approximate_char_width()) / PANGO_SCALE);
  // An empty text has no average to take, and dividing by its zero characters is avoided.
  const double bytes_per_char = document_.size_chars() == 0
                                    ? 1.0
                                    : static_cast<double>(document_.size_bytes()) /
                                          static_cast<double>(document_.size_chars());
  // The second value estimates the bytes in a full row. With 400 pixels of text width, 8 pixels a
  // character and 2 bytes a character, it is 100.
  scroll_.set_metrics(row, std::max(1, width_ - 2 * kSideMargin) / char_width * bytes_per_char);
  relayout_keeping_top([this] {
    layouts_.clear();
    scroll_.forget_measures();
  });
}

// The row at the top of the view stays there when the rows are wrapped again.
void LargeText::relayout_keeping_top(const std::function<void()>& relayout) {
  // The top is remembered as a byte, since a byte position survives wrapping again and a pixel
  // offset does not. Before the first allocation there is no row to remember, and the anchor
  // segment is placed at its start instead.
  std::optional<std::size_t> top;
  if (layouts_.width() > 0 && height_ > 0) {
    top = byte_at(kSideMargin, 0);
  }
  relayout();
  if (!top) {
    scroll_.place(scroll_.anchor().segment, 0);
    return;
  }
  const auto laid = layouts_.shown_at(*top);
  const Pango::Rectangle row = laid->layout->index_to_pos(display_index(*laid, *top));
  // The row's y is its distance from the start of its segment, in Pango units: 40960 becomes 40
  // pixels.
  scroll_.place(laid->segment, static_cast<double>(row.get_y()) / PANGO_SCALE);
}

void LargeText::vadjustment_set(GtkAdjustment* adjustment) {
  if (vadjustment_ != nullptr) {
    g_signal_handler_disconnect(vadjustment_, value_handler_);
    g_object_unref(vadjustment_);
  }
  vadjustment_ = GTK_ADJUSTMENT(g_object_ref(adjustment));
  // The unary plus turns the lambda into a plain function pointer, which G_CALLBACK can cast. The
  // handler id is kept so that this connection can be cut when the adjustment is replaced.
  value_handler_ =
      g_signal_connect_swapped(adjustment, "value-changed", G_CALLBACK(+[](LargeText* self) {
                                 barrier("large view: scroll", [&] { self->on_value_changed(); });
                               }),
                               this);
  sync_adjustment();
}

void LargeText::sync_adjustment() {
  if (vadjustment_ == nullptr) {
    return;
  }
  const double page = scroll_.page();
  // Configuring emits value-changed at once if the value differs. Without the flag,
  // on_value_changed would take the view's own update for a scroll by the user and come back here.
  configuring_ = true;
  // A page of 600 gives steps of 60 and page steps of 540; both are at least 1 even when the page
  // is still 0.
  gtk_adjustment_configure(vadjustment_, scroll_.value(), 0, scroll_.upper(),
                           std::max(1.0, page / 10), std::max(1.0, page * 0.9), page);
  configuring_ = false;
}

void LargeText::on_value_changed() {
  if (configuring_) {
    return;
  }
  scroll_.move_to(gtk_adjustment_get_value(vadjustment_));
  after_scroll();
}

void LargeText::after_scroll() {
  accessible_text_.moved(selection_, reading_focus());
  enable_actions();
  sync_adjustment();
  update_im_location();
  widget_->queue_draw();
}

void LargeText::edit(std::string_view utf8, editing::EditKind kind) {
  // The text is copied because the caller's view of it may be gone by the time the edit is
  // replayed. The replay starts from the top, so it reads the selection of that moment. On false,
  // nothing of this object may be touched, as the view may have been replaced.
  if (!go_on(edit_waits(utf8), [this, held = std::string(utf8), kind] { edit(held, kind); })) {
    return;
  }
  // The caret may stand before the anchor: anchor 9 and caret 4 give the range 4 to 9. With both
  // equal the range is empty and the edit is a plain insertion.
  const std::size_t begin = std::min(selection_.anchor, selection_.caret);
  const std::size_t end = std::max(selection_.anchor, selection_.caret);
  edit_range(begin, end, utf8, kind);
}

void LargeText::type_line_break() {
  // Chosen from the text as it is when the key's turn comes, before the selection goes; a line
  // break is ASCII, so it waits only behind a paste on its way.
  if (!go_on(false, [this] { type_line_break(); })) {
    return;
  }
  const std::size_t begin = std::min(selection_.anchor, selection_.caret);
  const std::size_t end = std::max(selection_.anchor, selection_.caret);
  edit_range(begin, end, editing::typed_line_break(document_, begin, end),
             editing::EditKind::kTyping);
}

void LargeText::edit_range(std::size_t begin, std::size_t end, std::string_view utf8,
                           editing::EditKind kind) {
  const document::Change change = editor_.replace(begin, end, utf8, kind);
  const std::size_t caret = editing::caret_after(document_, change);
  // The selection must be set before after_edit, which reads it for screen readers and for
  // bringing the caret into view.
  selection_ = {caret, caret};
  after_edit(change);
}

void LargeText::after_edit(const document::Change& change) {
  accessible_text_.edited(change, selection_, selection_.caret);
  goal_x_.reset();
  std::size_t top = scroll_.anchor().segment.begin;
  // Keeps the top on the same text. If 50 bytes at 100 are replaced by 20, a top of 500 becomes
  // 470, a top of 120 lay in the removed bytes and becomes 100, and a top at or before 100 stays.
  if (top > change.begin) {
    top = top >= change.begin + change.removed ? top - change.removed + change.inserted
                                               : change.begin;
  }
  // The layouts learn of the change before the scroll model refreshes, because the model gets its
  // segment heights from them.
  layouts_.edited(change);
  scroll_.refresh(top);
  if (!preedit_.empty()) {
    lay_preedit();
  }
  keep_caret_in_view();
  restart_blink();
  primary_changed();
  describe_soon();
}

void LargeText::undo() {
  // With nothing to undo there is no change, and selection and view stay as they are. Otherwise
  // the caret is worked out from the change itself; the earlier selection is not brought back.
  if (const auto change = editor_.undo()) {
    const std::size_t caret = editing::caret_after(document_, *change);
    selection_ = {caret, caret};
    after_edit(*change);
  }
}

void LargeText::redo() {
  if (const auto change = editor_.redo()) {
    const std::size_t caret = editing::caret_after(document_, *change);
    selection_ = {caret, caret};
    after_edit(*change);
  }
}

}  // namespace filemap::memo::large
