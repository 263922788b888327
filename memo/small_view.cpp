#include "memo/small_view.h"

#include <gtkmm/adjustment.h>
#include <gtkmm/gestureclick.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <new>
#include <string>

#include "editing/caret.h"
#include "editing/line_break.h"
#include "memo/address_room.h"
#include "memo/barrier.h"
#include "memo/leave_parent.h"
#include "memo/text_buffer_offsets.h"
#include "text/codec.h"

namespace filemap::memo {
namespace {

// The document's bytes [begin, end) as UTF-8, into room already taken.
void append_shown(std::string& utf8, const document::Document& document, std::size_t begin,
                  std::size_t end) {
  document.for_each_piece(begin, end, [&](std::string_view run) {
    text::append_decoded(utf8, run, document.encoding());
  });
}

// Room for the document's bytes [begin, end) in GTK's buffer and in a string to hand them over
// in. GTK's buffer counts bytes in int.
std::string room_to_show(const document::Document& document, std::size_t begin, std::size_t end) {
  std::size_t length = 0;
  document.for_each_piece(begin, end, [&](std::string_view run) {
    length += text::decoded_length(run, document.encoding());
  });
  if (length > INT_MAX) {
    throw std::bad_alloc();
  }
  ensure_room_to_show(length);
  std::string utf8;
  text::reserve_decoded(utf8, length);
  return utf8;
}

// What a key does to the text when GTK handles it, for the Editor's grouping: keys that type (an
// input method's dead keys and compose sequences among them) are typing; a key that edits
// nothing makes no edit to group.
editing::EditKind kind_of_key(guint keyval, Gdk::ModifierType state) {
  const bool control = (state & Gdk::ModifierType::CONTROL_MASK) != Gdk::ModifierType{};
  const bool alt = (state & Gdk::ModifierType::ALT_MASK) != Gdk::ModifierType{};
  const bool shift = (state & Gdk::ModifierType::SHIFT_MASK) != Gdk::ModifierType{};
  if (keyval == GDK_KEY_BackSpace && !alt) {
    return editing::EditKind::kDeletingBack;
  }
  if ((keyval == GDK_KEY_Delete || keyval == GDK_KEY_KP_Delete) && !alt) {
    // Shift+Delete cuts.
    return shift ? editing::EditKind::kOther : editing::EditKind::kDeletingForward;
  }
  return control || alt ? editing::EditKind::kOther : editing::EditKind::kTyping;
}

bool is_tab(guint keyval) {
  return keyval == GDK_KEY_Tab || keyval == GDK_KEY_KP_Tab || keyval == GDK_KEY_ISO_Left_Tab;
}

bool is_enter(guint keyval) {
  return keyval == GDK_KEY_Return || keyval == GDK_KEY_KP_Enter || keyval == GDK_KEY_ISO_Enter;
}

}  // namespace

SmallView::Mirroring::Mirroring(SmallView& view) : view_(view) {
  for (const gulong handler : view_.handlers_) {
    g_signal_handler_block(view_.buffer_, handler);
  }
}

SmallView::Mirroring::~Mirroring() {
  for (const gulong handler : view_.handlers_) {
    g_signal_handler_unblock(view_.buffer_, handler);
  }
}

SmallView::SmallView(document::Document& document, editing::Editor& editor)
    : document_(document), editor_(editor), buffer_(view_.get_buffer()->gobj()) {
  view_.set_wrap_mode(Gtk::WrapMode::WORD_CHAR);
  view_.set_accepts_tab(false);
  view_.set_left_margin(2);
  view_.set_right_margin(2);
  // Neither view offers GTK's emoji chooser, which the large one does not have.
  view_.set_input_hints(Gtk::InputHints::NO_EMOJI);
  // Undo is the Editor's: one history, in the document, for both views.
  gtk_text_buffer_set_enable_undo(buffer_, FALSE);
  connect_buffer_handlers();
  add_key_handling();
  add_context_menu();
  add_pastes();
}

void SmallView::TextView::size_allocate_vfunc(int width, int height, int baseline) {
  barrier("small view: size_allocate", [&] {
    Gtk::TextView::size_allocate_vfunc(width, height, baseline);
    if (allocated) {
      allocated();
    }
  });
}

SmallView::~SmallView() {
  drop_paste();
  view_.allocated = nullptr;
  restore_.disconnect();
  mending_.disconnect();
  for (GtkTextMark* mark : after_crs_) {
    gtk_text_buffer_delete_mark(buffer_, mark);
  }
  for (const gulong handler : handlers_) {
    g_signal_handler_disconnect(buffer_, handler);
  }
  g_signal_handler_disconnect(buffer_, lay_out_handler_);
  leave_parent(GTK_WIDGET(view_.gobj()));
}

void SmallView::connect_buffer_handlers() {
  // C handlers, as gtkmm's signal_insert would copy every insertion into a ustring. "insert-text"
  // runs its default handler, which does the inserting, after the filter and before the
  // forwarding; "delete-range" likewise between noting and forwarding.
  handlers_[0] = g_signal_connect(buffer_, "insert-text", G_CALLBACK(&keep_savable), this);
  handlers_[1] =
      g_signal_connect_after(buffer_, "insert-text", G_CALLBACK(&forward_insertion_handler), this);
  handlers_[2] =
      g_signal_connect(buffer_, "delete-range", G_CALLBACK(&note_deletion_handler), this);
  handlers_[3] =
      g_signal_connect_after(buffer_, "delete-range", G_CALLBACK(&forward_deletion_handler), this);
  handlers_[4] =
      g_signal_connect(buffer_, "begin-user-action", G_CALLBACK(&user_action_began), this);
  handlers_[5] =
      g_signal_connect_after(buffer_, "end-user-action", G_CALLBACK(&user_action_ended), this);
  handlers_[6] = g_signal_connect(buffer_, "insert-text", G_CALLBACK(&type_own_line_break), this);
  // Never blocked: a mirrored change needs it most.
  lay_out_handler_ =
      g_signal_connect_after(buffer_, "changed", G_CALLBACK(&lay_out_in_this_frame), this);
}

void SmallView::lay_out_in_this_frame(GtkTextBuffer*, gpointer self) {
  barrier("small view: changed", [self] {
    GtkTextView* view = static_cast<SmallView*>(self)->view_.gobj();
    gtk_widget_queue_allocate(GTK_WIDGET(view));
    GtkAdjustment* scroll = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(view));
    if (scroll != nullptr && gtk_widget_get_height(GTK_WIDGET(view)) > 0) {
      g_signal_emit_by_name(scroll, "value-changed");
    }
  });
}

void SmallView::add_key_handling() {
  auto keys = Gtk::EventControllerKey::create();
  // Before GTK's own bindings: its undo would find no history, and its Ctrl+Tab moves the focus.
  keys->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
  keys->signal_key_pressed().connect(
      [this, controller = keys.get()](guint keyval, guint, Gdk::ModifierType state) {
        // A key whose work failed is still taken: GTK's own binding is not to do it again.
        return barrier(
            "small view: key",
            [&] {
              if (hold_key(*controller)) {
                return true;
              }
              // GTK's view types LF for Enter with any modifiers, once its input method has not
              // taken the key: that insertion, and only that one, becomes the text's own line
              // break (see type_own_line_break). It is chosen here, before GTK deletes the
              // selection, which may hold the text's first line break: as in the large view,
              // the text as it was decides.
              typed_line_break_.reset();
              if (is_enter(keyval)) {
                typed_line_break_ = editing::typed_line_break(document_);
              }
              const bool control = (state & Gdk::ModifierType::CONTROL_MASK) != Gdk::ModifierType{};
              const bool shift = (state & Gdk::ModifierType::SHIFT_MASK) != Gdk::ModifierType{};
              if (control && (keyval == GDK_KEY_z || keyval == GDK_KEY_Z)) {
                undo_or_redo(shift);
                return true;
              }
              if (control && !shift && is_tab(keyval)) {
                // The platform's memo takes Ctrl+Tab as a typed tab character.
                key_kind_ = editing::EditKind::kTyping;
                gtk_text_buffer_begin_user_action(buffer_);
                gtk_text_buffer_delete_selection(buffer_, TRUE, TRUE);
                gtk_text_buffer_insert_interactive_at_cursor(buffer_, "\t", 1, TRUE);
                gtk_text_buffer_end_user_action(buffer_);
                gtk_text_view_scroll_mark_onscreen(view_.gobj(),
                                                   gtk_text_buffer_get_insert(buffer_));
                return true;
              }
              if (keyval == GDK_KEY_Menu || (shift && !control && keyval == GDK_KEY_F10)) {
                show_menu(std::nullopt);
                return true;
              }
              key_kind_ = kind_of_key(keyval, state);
              return false;
            },
            true);
      },
      false);
  view_.add_controller(keys);
  // A click starts no typing, and types no line break; a paste or drop it leads to is an edit of
  // its own.
  auto clicks = Gtk::GestureClick::create();
  clicks->set_button(0);
  clicks->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
  clicks->signal_pressed().connect([this](int, double, double) {
    barrier("small view: press", [&] {
      key_kind_ = editing::EditKind::kOther;
      typed_line_break_.reset();
    });
  });
  view_.add_controller(clicks);
}

// GTK's own menu has its Undo and Redo on its own history, which is off, and items the
// platform's memo does not have: the memo's menu takes the secondary button and the menu keys
// before GTK does. Its items take GTK's own roads, which the buffer's handlers forward.
void SmallView::add_context_menu() {
  GtkWidget* view = GTK_WIDGET(view_.gobj());
  menu_.emplace(view_, MenuCommands{
                           [this] {
                             key_kind_ = editing::EditKind::kOther;
                             undo_or_redo(false);
                           },
                           [this, view] {
                             key_kind_ = editing::EditKind::kOther;
                             g_signal_emit_by_name(view, "cut-clipboard");
                           },
                           [view] { g_signal_emit_by_name(view, "copy-clipboard"); },
                           [this, view] {
                             key_kind_ = editing::EditKind::kOther;
                             g_signal_emit_by_name(view, "paste-clipboard");
                           },
                           [this] {
                             key_kind_ = editing::EditKind::kOther;
                             gtk_text_buffer_delete_selection(
                                 buffer_, TRUE, gtk_text_view_get_editable(view_.gobj()));
                           },
                           [view] { g_signal_emit_by_name(view, "select-all", TRUE); },
                       });
  view_.allocated = [this] { menu_->present(); };
  auto clicks = Gtk::GestureClick::create();
  clicks->set_button(GDK_BUTTON_SECONDARY);
  clicks->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
  clicks->signal_pressed().connect([this, clicks = clicks.get()](int, double x, double y) {
    barrier("small view: menu press", [&] {
      clicks->set_state(Gtk::EventSequenceState::CLAIMED);
      view_.grab_focus();
      show_menu(Gdk::Rectangle(static_cast<int>(x), static_cast<int>(y), 1, 1));
    });
  });
  view_.add_controller(clicks);
  update_actions();
}

void SmallView::show_menu(std::optional<Gdk::Rectangle> at) {
  if (!at) {
    at = caret_rectangle();
  }
  update_actions();
  menu_->show_at(*at);
}

void SmallView::show_anew() {
  drop_paste();
  restore_.disconnect();
  // Room is taken first: nothing below throws, so GTK and the document never part.
  std::string utf8 = room_to_show(document_, 0, document_.size_bytes());
  append_shown(utf8, document_, 0, document_.size_bytes());
  {
    const Mirroring mirroring(*this);
    // One insertion of one string ending in a zero byte: GTK's accessibility layer reads the
    // inserted text up to there.
    gtk_text_buffer_set_text(buffer_, utf8.data(), static_cast<int>(utf8.size()));
    GtkTextIter start;
    gtk_text_buffer_get_start_iter(buffer_, &start);
    gtk_text_buffer_place_cursor(buffer_, &start);
  }
  if (const auto scroll = view_.get_vadjustment()) {
    scroll->set_value(0);
  }
  pending_.reset();
  key_kind_ = editing::EditKind::kOther;
  update_actions();
}

SmallView::Mirrored SmallView::to_mirror(const document::Change& change) {
  // Offsets kept from before another change would no longer be the same places.
  restore_.disconnect();
  // A case conversion reports the bytes that changed, which may lie inside a character: the view
  // takes whole characters, the same on both sides of the change.
  std::size_t begin = change.begin;
  std::size_t end = change.begin + change.inserted;
  while (!document_.is_char_boundary(begin)) {
    --begin;
  }
  while (!document_.is_char_boundary(end)) {
    ++end;
  }
  const std::size_t begin_char = document_.char_of_byte(begin);
  const std::size_t inserted_chars = document_.char_of_byte(end) - begin_char;
  // The view still has the text before: it is longer by what the change took away.
  const auto view_chars = static_cast<std::size_t>(gtk_text_buffer_get_char_count(buffer_));
  const std::size_t removed_chars = inserted_chars + view_chars - document_.size_chars();
  std::string utf8 = room_to_show(document_, begin, end);
  append_shown(utf8, document_, begin, end);
  return {begin_char, removed_chars, std::move(utf8)};
}

void SmallView::mirror(const document::Change& change) {
  const Mirrored mirrored = to_mirror(change);
  const Mirroring mirroring(*this);
  GtkTextIter from = iter_at(buffer_, mirrored.begin_char);
  GtkTextIter to = iter_at(buffer_, mirrored.begin_char + mirrored.removed_chars);
  gtk_text_buffer_delete(buffer_, &from, &to);
  gtk_text_buffer_insert(buffer_, &from, mirrored.utf8.data(),
                         static_cast<int>(mirrored.utf8.size()));
}

void SmallView::show_changed(const document::Change& change) {
  // A case conversion keeps every character's place: the caret, the selection and the scroll
  // position are put back where they were. Rows that wrap anew move what follows them: a caret
  // in sight then stays where it was drawn.
  const std::size_t caret = mark_offset(buffer_, gtk_text_buffer_get_insert(buffer_));
  const std::size_t bound = mark_offset(buffer_, gtk_text_buffer_get_selection_bound(buffer_));
  const auto scroll = view_.get_vadjustment();
  const double top = scroll ? scroll->get_value() : 0;
  std::optional<int> caret_y;
  if (const auto drawn = caret_rectangle();
      drawn && drawn->get_y() >= 0 && drawn->get_y() + drawn->get_height() <= view_.get_height()) {
    caret_y = drawn->get_y();
  }
  mirror(change);
  {
    const Mirroring mirroring(*this);
    const GtkTextIter caret_iter = iter_at(buffer_, on_boundary(caret));
    const GtkTextIter bound_iter = iter_at(buffer_, on_boundary(bound));
    gtk_text_buffer_select_range(buffer_, &caret_iter, &bound_iter);
  }
  if (scroll) {
    scroll->set_value(top);
  }
  update_actions();
  // GTK moves the caret and the view after a change once it has laid the text out again (its
  // own validation runs before this idle): they are put back then too, unless the text or the
  // caret has changed since.
  restore_.disconnect();
  restore_ = Glib::signal_idle().connect(
      [this, caret, bound, top, caret_y] {
        return barrier("small view: restoring the caret", [&] {
          const Mirroring mirroring(*this);
          const GtkTextIter caret_iter = iter_at(buffer_, on_boundary(caret));
          const GtkTextIter bound_iter = iter_at(buffer_, on_boundary(bound));
          gtk_text_buffer_select_range(buffer_, &caret_iter, &bound_iter);
          const auto adjustment = view_.get_vadjustment();
          if (!adjustment) {
            return false;
          }
          adjustment->set_value(top);
          if (const auto drawn = caret_y ? caret_rectangle() : std::nullopt;
              drawn && drawn->get_y() != *caret_y) {
            adjustment->set_value(top + drawn->get_y() - *caret_y);
          }
          return false;
        });
      },
      Glib::PRIORITY_LOW);
}

Selection SmallView::selection() const {
  const std::size_t caret = mark_offset(buffer_, gtk_text_buffer_get_insert(buffer_));
  const std::size_t bound = mark_offset(buffer_, gtk_text_buffer_get_selection_bound(buffer_));
  return {document_.byte_of_char(bound), document_.byte_of_char(caret)};
}

void SmallView::select(Selection selection) {
  restore_.disconnect();
  const GtkTextIter caret = iter_at(buffer_, document_.char_of_byte(selection.caret));
  const GtkTextIter anchor = iter_at(buffer_, document_.char_of_byte(selection.anchor));
  gtk_text_buffer_select_range(buffer_, &caret, &anchor);
}

std::optional<Gdk::Rectangle> SmallView::caret_rectangle() {
  GtkTextIter caret;
  gtk_text_buffer_get_iter_at_mark(buffer_, &caret, gtk_text_buffer_get_insert(buffer_));
  GdkRectangle place;
  gtk_text_view_get_cursor_locations(view_.gobj(), &caret, &place, nullptr);
  int x = 0;
  int y = 0;
  gtk_text_view_buffer_to_window_coords(view_.gobj(), GTK_TEXT_WINDOW_WIDGET, place.x, place.y, &x,
                                        &y);
  return Gdk::Rectangle(x, y, std::max(place.width, 1), std::max(place.height, 1));
}

void SmallView::undo_or_redo(bool redo) {
  flush_pending();
  const auto change = redo ? editor_.redo() : editor_.undo();
  if (change) {
    try {
      mirror(*change);
    } catch (const std::bad_alloc&) {
      // No room to show the step: the document goes back to what the view shows.
      (void)(redo ? editor_.undo() : editor_.redo());
      throw;
    }
    const Mirroring mirroring(*this);
    const GtkTextIter caret =
        iter_at(buffer_, document_.char_of_byte(editing::caret_after(document_, *change)));
    gtk_text_buffer_place_cursor(buffer_, &caret);
    // At once: GTK's scroll to a mark waits for the whole text to be laid out, and may then come
    // from inside the view's drawing, where it moves the scroll bar after its layout.
    GtkTextIter at_caret = caret;
    gtk_text_view_scroll_to_iter(view_.gobj(), &at_caret, 0, FALSE, 0, 0);
  }
  after_edit();
}

void SmallView::after_edit() {
  update_actions();
}

void SmallView::update_actions() {
  const std::size_t caret = mark_offset(buffer_, gtk_text_buffer_get_insert(buffer_));
  const std::size_t bound = mark_offset(buffer_, gtk_text_buffer_get_selection_bound(buffer_));
  menu_->enable(
      {document_.can_undo(), caret != bound, can_select_all(document_.size_chars(), bound, caret)});
}

void SmallView::forward_insertion(std::size_t at_char, std::string_view utf8) {
  restore_.disconnect();
  if (pending_ && pending_->at_char == at_char) {
    // What one user action deleted and inserted at one place: one edit.
    const PendingDeletion deletion = *pending_;
    pending_.reset();
    (void)editor_.replace(deletion.begin, deletion.end, utf8, deletion.kind);
    after_edit();
    return;
  }
  flush_pending();
  const std::size_t at = document_.byte_of_char(at_char);
  // GTK counts CR and LF as two characters and may be told to insert between them; the document
  // keeps a CRLF whole, so its edit takes in the pair.
  if (!document_.is_char_boundary(at)) {
    const auto chars =
        static_cast<std::size_t>(g_utf8_strlen(utf8.data(), static_cast<gssize>(utf8.size())));
    forward_span(at_char - 1, at_char + 1, at_char + chars + 1);
    return;
  }
  (void)editor_.replace(at, at, utf8, key_kind_);
  after_edit();
}

void SmallView::note_deletion(std::size_t begin_char, std::size_t end_char) {
  restore_.disconnect();
  // The document must have what the view had before this deletion.
  flush_pending();
  deleting_begin_ = begin_char;
  deleting_end_ = end_char;
  const bool begin_inside = !document_.is_char_boundary(document_.byte_of_char(begin_char));
  const bool end_inside = !document_.is_char_boundary(document_.byte_of_char(end_char));
  split_span_.reset();
  if (begin_inside || end_inside) {
    split_span_.emplace(begin_char - (begin_inside ? 1 : 0), end_char + (end_inside ? 1 : 0));
  }
}

void SmallView::forward_deletion() {
  if (split_span_) {
    // A deletion that splits a CRLF: the document replaces the whole pair's span with what the
    // view kept of it.
    const auto [from, to] = *split_span_;
    split_span_.reset();
    forward_span(from, to, deleting_begin_ + (to - deleting_end_));
    return;
  }
  const PendingDeletion deletion{document_.byte_of_char(deleting_begin_),
                                 document_.byte_of_char(deleting_end_), deleting_begin_, key_kind_};
  if (user_action_depth_ > 0) {
    pending_ = deletion;
    return;
  }
  (void)editor_.replace(deletion.begin, deletion.end, {}, deletion.kind);
  after_edit();
}

void SmallView::flush_pending() {
  if (!pending_) {
    return;
  }
  const PendingDeletion deletion = *pending_;
  pending_.reset();
  (void)editor_.replace(deletion.begin, deletion.end, {}, deletion.kind);
  after_edit();
}

void SmallView::forward_span(std::size_t begin_char, std::size_t end_char,
                             std::size_t view_end_char) {
  const GtkTextIter start = iter_at(buffer_, begin_char);
  const GtkTextIter end = iter_at(buffer_, view_end_char);
  const std::unique_ptr<char, decltype(&g_free)> utf8(
      gtk_text_buffer_get_text(buffer_, &start, &end, TRUE), &g_free);
  (void)editor_.replace(document_.byte_of_char(begin_char), document_.byte_of_char(end_char),
                        utf8.get(), editing::EditKind::kOther);
  after_edit();
}

void SmallView::note_after_cr(std::size_t at_char) {
  if (at_char == 0) {
    return;
  }
  GtkTextIter before = iter_at(buffer_, at_char - 1);
  if (gtk_text_iter_get_char(&before) != '\r') {
    return;
  }
  const GtkTextIter at = iter_at(buffer_, at_char);
  after_crs_.push_back(gtk_text_buffer_create_mark(buffer_, nullptr, &at, TRUE));
  if (!mending_.connected()) {
    // Before the next frame is laid out, after GTK's own handling of the event.
    mending_ = Glib::signal_idle().connect(
        [this] {
          return barrier("small view: line breaks", [this] {
            mend_line_breaks();
            return false;
          });
        },
        Glib::PRIORITY_HIGH_IDLE);
  }
}

void SmallView::mend_line_breaks() {
  std::vector<std::size_t> places;
  places.reserve(after_crs_.size());
  for (GtkTextMark* mark : after_crs_) {
    places.push_back(mark_offset(buffer_, mark));
    gtk_text_buffer_delete_mark(buffer_, mark);
  }
  after_crs_.clear();
  const std::size_t caret = mark_offset(buffer_, gtk_text_buffer_get_insert(buffer_));
  const std::size_t bound = mark_offset(buffer_, gtk_text_buffer_get_selection_bound(buffer_));
  const Mirroring mirroring(*this);
  bool mended = false;
  for (const std::size_t place : places) {
    // Taking a CR anew keeps every character's offset.
    mended = mend_line_break(place) || mended;
  }
  if (mended || on_boundary(caret) != caret || on_boundary(bound) != bound) {
    const GtkTextIter caret_iter = iter_at(buffer_, on_boundary(caret));
    const GtkTextIter bound_iter = iter_at(buffer_, on_boundary(bound));
    gtk_text_buffer_select_range(buffer_, &caret_iter, &bound_iter);
  }
}

bool SmallView::mend_line_break(std::size_t after_cr) {
  if (after_cr == 0) {
    return false;
  }
  GtkTextIter cr = iter_at(buffer_, after_cr - 1);
  GtkTextIter end = iter_at(buffer_, after_cr);
  if (gtk_text_iter_get_char(&cr) != '\r') {
    return false;
  }
  // A lone CR ends its line in GTK's buffer; a CR and its LF end one line together.
  const bool lf_after = gtk_text_iter_get_char(&end) == '\n';
  if (lf_after != static_cast<bool>(gtk_text_iter_starts_line(&end))) {
    return false;
  }
  if (lf_after) {
    gtk_text_iter_forward_char(&end);
  }
  gtk_text_buffer_delete(buffer_, &cr, &end);
  gtk_text_buffer_insert(buffer_, &cr, lf_after ? "\r\n" : "\r", -1);
  return true;
}

std::size_t SmallView::on_boundary(std::size_t char_offset) const {
  return document_.is_char_boundary(document_.byte_of_char(char_offset)) ? char_offset
                                                                         : char_offset + 1;
}

void SmallView::keep_savable(GtkTextBuffer* buffer, GtkTextIter* position, const char* inserted,
                             int length, gpointer self) {
  barrier("small view: insert-text filter", [&] {
    const text::Encoding encoding = static_cast<SmallView*>(self)->document_.encoding();
    const std::string_view utf8(inserted, static_cast<std::size_t>(length));
    if (text::can_hold(utf8, encoding)) {
      return;
    }
    g_signal_stop_emission_by_name(buffer, "insert-text");
    // The iterator is the inserter's own: it must end up after the text, as the default leaves it.
    // The filtered insertion reaches the document through its own emission.
    const std::string filtered = text::filter_insertion(utf8, encoding);
    gtk_text_buffer_insert(buffer, position, filtered.data(), static_cast<int>(filtered.size()));
  });
}

void SmallView::type_own_line_break(GtkTextBuffer* buffer, GtkTextIter* position,
                                    const char* inserted, int length, gpointer self) {
  barrier("memo: the line break Enter types", [&] {
    auto* view = static_cast<SmallView*>(self);
    if (!view->typed_line_break_ ||
        std::string_view(inserted, static_cast<std::size_t>(length)) != "\n") {
      return;
    }
    // The selection is gone by now: the neighbours are those around the replaced range.
    GtkTextIter before = *position;
    const auto before_char =
        gtk_text_iter_backward_char(&before) ? gtk_text_iter_get_char(&before) : 0;
    const gunichar after_char = gtk_text_iter_get_char(position);
    const std::string_view line_break =
        editing::unjoined_line_break(*view->typed_line_break_, before_char == '\r' ? '\r' : '\0',
                                     after_char == '\n' ? '\n' : '\0');
    view->typed_line_break_.reset();
    if (line_break == "\n") {
      return;
    }
    g_signal_stop_emission_by_name(buffer, "insert-text");
    // As in keep_savable, the inserter's iterator ends up after the text.
    gtk_text_buffer_insert(buffer, position, line_break.data(),
                           static_cast<int>(line_break.size()));
  });
}

void SmallView::forward_insertion_handler(GtkTextBuffer* buffer, GtkTextIter* end,
                                          const char* inserted, int length, gpointer self) {
  barrier("small view: insert-text", [&] {
    auto* view = static_cast<SmallView*>(self);
    const std::size_t end_char = offset_of(end);
    const auto chars = static_cast<std::size_t>(g_utf8_strlen(inserted, length));
    view->forward_insertion(end_char - chars, {inserted, static_cast<std::size_t>(length)});
    view->note_after_cr(end_char - chars);
    view->note_after_cr(end_char);
    // A mark made invalidates the inserter's iterator, which is to end up after the text.
    *end = iter_at(buffer, end_char);
  });
}

void SmallView::note_deletion_handler(GtkTextBuffer*, GtkTextIter* start, GtkTextIter* end,
                                      gpointer self) {
  barrier("small view: delete-range",
          [&] { static_cast<SmallView*>(self)->note_deletion(offset_of(start), offset_of(end)); });
}

void SmallView::forward_deletion_handler(GtkTextBuffer* buffer, GtkTextIter* start,
                                         GtkTextIter* end, gpointer self) {
  barrier("small view: delete-range done", [&] {
    auto* view = static_cast<SmallView*>(self);
    const std::size_t at_char = offset_of(start);
    view->forward_deletion();
    view->note_after_cr(at_char);
    // As after an insertion, the deleter's iterators are made valid again.
    *start = iter_at(buffer, at_char);
    *end = *start;
  });
}

void SmallView::user_action_began(GtkTextBuffer*, gpointer self) {
  barrier("small view: begin-user-action",
          [&] { ++static_cast<SmallView*>(self)->user_action_depth_; });
}

void SmallView::user_action_ended(GtkTextBuffer*, gpointer self) {
  barrier("small view: end-user-action", [&] {
    auto* view = static_cast<SmallView*>(self);
    if (--view->user_action_depth_ == 0) {
      view->flush_pending();
    }
  });
}

}  // namespace filemap::memo
