/*
 * Turns key, input-method, pointer and focus events into edits, caret moves and scrolling of the
 * large text view. set_up_input connects the controllers, whose handlers run inside barrier. Apart
 * from a plain Tab, keys, committed text, presses and drags first ask go_on, handing it a closure
 * that makes the same call again, and stop if it returns false; pre-edit and focus changes go
 * ahead at once. Key and pointer handlers share selection_, a pair of byte offsets. A press sets
 * the origin that later drag events are measured from, so it must be handled before them.
 */
#include <gdk/gdkkeysyms.h>
#include <gtkmm/settings.h>

#include <algorithm>

#include "memo/barrier.h"
#include "memo/large/text.h"

namespace filemap::memo::large {

void LargeText::set_up_input() {
  im_ = gtk_im_multicontext_new();
  gtk_im_context_set_client_widget(im_, widget_->gobj());
  g_signal_connect_swapped(im_, "commit", G_CALLBACK(+[](LargeText* self, const char* utf8) {
                             barrier("large view: input method commit",
                                     [&] { self->on_commit(utf8); });
                           }),
                           this);
  // One handler serves both signals: once composing has ended, the string it reads is empty and
  // lay_preedit takes the pre-edit out.
  const auto preedit_changed = +[](LargeText* self) {
    barrier("large view: input method pre-edit", [&] { self->on_preedit_changed(); });
  };
  g_signal_connect_swapped(im_, "preedit-changed", G_CALLBACK(preedit_changed), this);
  g_signal_connect_swapped(im_, "preedit-end", G_CALLBACK(preedit_changed), this);
  set_up_surrounding();

  keys_ = Gtk::EventControllerKey::create();
  // Keys go through the input method first: dead keys, compose and typed characters.
  gtk_event_controller_key_set_im_context(keys_->gobj(), im_);
  keys_->signal_key_pressed().connect(
      [this](guint keyval, guint /*keycode*/, Gdk::ModifierType state) {
        // A key whose work failed is still taken: no other handler is to do it again.
        return barrier(
            "large view: key", [&] { return on_key(keyval, state); }, true);
      },
      false);
  widget_->add_controller(keys_);

  focus_ = Gtk::EventControllerFocus::create();
  focus_->signal_enter().connect(
      [this] { barrier("large view: focus in", [&] { on_focus(true); }); });
  focus_->signal_leave().connect(
      [this] { barrier("large view: focus out", [&] { on_focus(false); }); });
  widget_->add_controller(focus_);

  clicks_ = Gtk::GestureClick::create();
  // Zero accepts any button; on_press asks which one it was.
  clicks_->set_button(0);
  clicks_->signal_pressed().connect([this](int count, double x, double y) {
    barrier("large view: press", [&] { on_press(count, x, y); });
  });
  widget_->add_controller(clicks_);

  drags_ = Gtk::GestureDrag::create();
  drags_->set_button(GDK_BUTTON_PRIMARY);
  drags_->signal_drag_update().connect(
      [this](double dx, double dy) { barrier("large view: drag", [&] { on_drag(dx, dy); }); });
  drags_->signal_drag_end().connect(
      [this](double, double) { barrier("large view: drag end", [&] { on_drag_end(); }); });
  widget_->add_controller(drags_);
}

// Returns true when the key is taken and false to leave it to other handlers. Ctrl+End and Ctrl+A
// need the text's real end, so while something is pending go_on is told that they reach it.
bool LargeText::on_key(guint keyval, Gdk::ModifierType state) {
  const bool control = (state & Gdk::ModifierType::CONTROL_MASK) != Gdk::ModifierType{};
  const bool shift = (state & Gdk::ModifierType::SHIFT_MASK) != Gdk::ModifierType{};
  const bool reaches_end = control && (keyval == GDK_KEY_End || keyval == GDK_KEY_KP_End ||
                                       gdk_keyval_to_lower(keyval) == GDK_KEY_a);
  // Tab leaves the view at once: the focus is not the text's.
  const bool moves_focus = !control && (keyval == GDK_KEY_Tab || keyval == GDK_KEY_KP_Tab ||
                                        keyval == GDK_KEY_ISO_Left_Tab);
  if (!moves_focus && !go_on(reaches_end && pending_ != Pending::kNone,
                             [this, keyval, state] { (void)on_key(keyval, state); })) {
    // The closure drops the result of the later call, so the key has to be reported as taken now.
    return true;
  }
  if (on_movement_key(keyval, control, shift)) {
    return true;
  }
  const bool selected = selection_.anchor != selection_.caret;
  switch (keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
      type_line_break();
      return true;
    case GDK_KEY_Tab:
    case GDK_KEY_KP_Tab:
    case GDK_KEY_ISO_Left_Tab:
      // Tab moves the focus on, as the memo's Tab does; Ctrl+Tab types the tab character.
      if (control && !shift) {
        edit("\t", editing::EditKind::kTyping);
        return true;
      }
      return false;
    case GDK_KEY_BackSpace:
      // A selection goes first, with or without Ctrl. At byte 0 with nothing selected there is
      // nothing to delete, but the key is still taken.
      if (selected) {
        delete_selection();
      } else if (control) {
        edit_range(word_start_before(selection_.caret), selection_.caret, "",
                   editing::EditKind::kDeletingBack);
      } else if (selection_.caret > 0) {
        edit_range(char_before(selection_.caret), selection_.caret, "",
                   editing::EditKind::kDeletingBack);
      }
      return true;
    case GDK_KEY_Delete:
    case GDK_KEY_KP_Delete:
      // Tested before the selection, since Shift+Delete cuts where a plain Delete would only
      // remove.
      if (shift && !control) {
        cut();
      } else if (selected) {
        delete_selection();
      } else if (control) {
        edit_range(selection_.caret, word_end_after(selection_.caret), "",
                   editing::EditKind::kDeletingForward);
      } else if (selection_.caret < document_.size_bytes()) {
        edit_range(selection_.caret, char_after(selection_.caret), "",
                   editing::EditKind::kDeletingForward);
      }
      return true;
    case GDK_KEY_Insert:
    case GDK_KEY_KP_Insert:
      if (control && !shift) {
        copy(widget_->get_clipboard());
        return true;
      }
      if (shift && !control) {
        paste(widget_->get_clipboard());
        return true;
      }
      return false;
    case GDK_KEY_Menu:
      show_menu(-1, -1);
      return true;
    case GDK_KEY_F10:
      if (shift) {
        show_menu(-1, -1);
        return true;
      }
      return false;
    default:
      break;
  }
  // Typed characters need no case here: the input method sees the key first and delivers them
  // through on_commit.
  if (!control) {
    return false;
  }
  // Lower-casing makes the shortcuts work with Caps Lock or Shift held; only Z then asks for
  // Shift, to tell redo from undo.
  switch (gdk_keyval_to_lower(keyval)) {
    case GDK_KEY_a:
      selection_ = {0, document_.size_bytes()};
      selection_to_primary();
      after_scroll();
      return true;
    case GDK_KEY_c:
      copy(widget_->get_clipboard());
      return true;
    case GDK_KEY_x:
      cut();
      return true;
    case GDK_KEY_v:
      paste(widget_->get_clipboard());
      return true;
    case GDK_KEY_z:
      if (shift) {
        redo();
      } else {
        undo();
      }
      return true;
    case GDK_KEY_y:
      redo();
      return true;
    default:
      return false;
  }
}

// Returns false for a key that moves nothing, but has by then cleared goal_x_, so any such key
// also ends a run of Up and Down.
bool LargeText::on_movement_key(guint keyval, bool control, bool shift) {
  const std::size_t caret = selection_.caret;
  const bool selected = selection_.anchor != selection_.caret;
  const std::size_t begin = std::min(selection_.anchor, caret);
  const std::size_t end = std::max(selection_.anchor, caret);
  std::optional<std::size_t> to;
  bool keeps_column = false;
  const std::optional<double> goal = goal_x_;
  goal_x_.reset();
  switch (keyval) {
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
      // Without Shift or Ctrl, a selection collapses to its edge: with the anchor at 10 and the
      // caret at 20, Left goes to 10 and Right to 20, not one character on. With Ctrl the move
      // starts from the caret even so.
      to = control ? word_start_before(caret) : (selected && !shift ? begin : char_before(caret));
      break;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
      to = control ? word_end_after(caret) : (selected && !shift ? end : char_after(caret));
      break;
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
      // The goal is put back before vertical runs, so that a caret that passed through a short row
      // can return to its old column.
      goal_x_ = goal;
      to = vertical(caret, -1);
      keeps_column = true;
      break;
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
      goal_x_ = goal;
      to = vertical(caret, 1);
      keeps_column = true;
      break;
    case GDK_KEY_Home:
    case GDK_KEY_KP_Home:
      to = control ? 0 : row_edge(caret, false);
      break;
    case GDK_KEY_End:
    case GDK_KEY_KP_End:
      to = control ? document_.size_bytes() : row_edge(caret, true);
      break;
    case GDK_KEY_Page_Up:
    case GDK_KEY_KP_Page_Up:
      page(-1, shift);
      return true;
    case GDK_KEY_Page_Down:
    case GDK_KEY_KP_Page_Down:
      page(1, shift);
      return true;
    default:
      return false;
  }
  // Read after vertical, which may have set it, and restored after move_caret, whatever that does
  // to it. Every case that gets here has set `to`; the others have returned.
  const std::optional<double> column = goal_x_;
  move_caret(*to, shift);
  if (keeps_column) {
    goal_x_ = column;
  }
  return true;
}

void LargeText::on_commit(std::string_view utf8) {
  // The closure owns a copy, because the signal's string need not outlive this call.
  if (!go_on(false, [this, typed = std::string(utf8)] { on_commit(typed); })) {
    return;
  }
  // Each character typed is a step of typing, so undo groups them as GTK does.
  std::size_t at = 0;
  // Steps by whole UTF-8 characters: "aé" is three bytes and makes two edits, of bytes 0 to 1 and
  // 1 to 3.
  while (at < utf8.size()) {
    const auto next = static_cast<std::size_t>(g_utf8_next_char(utf8.data() + at) - utf8.data());
    edit(utf8.substr(at, next - at), editing::EditKind::kTyping);
    at = next;
  }
}

void LargeText::on_preedit_changed() {
  char* text = nullptr;
  PangoAttrList* attributes = nullptr;
  int cursor = 0;
  // The text and the attributes both become ours: the text is copied and freed, the attribute list
  // is handed to its wrapper. The cursor counts characters, not bytes.
  gtk_im_context_get_preedit_string(im_, &text, &attributes, &cursor);
  preedit_ = text != nullptr ? text : "";
  g_free(text);
  preedit_attributes_ = Glib::wrap(attributes);  // takes the reference
  preedit_cursor_ = cursor;
  lay_preedit();
  keep_caret_in_view();
}

// The pre-edit shows inside the caret's row, pushing the rest of the text on.
void LargeText::lay_preedit() {
  if (preedit_.empty()) {
    layouts_.set_preedit(std::nullopt);
  } else {
    layouts_.set_preedit(Preedit{selection_.caret, preedit_, preedit_cursor_, preedit_attributes_});
  }
  // set_preedit has dropped the layouts around the caret, and their heights may change, so the
  // scroll position is worked out again from its anchor's segment.
  scroll_.refresh(scroll_.anchor().segment.begin);
}

void LargeText::on_press(int count, double x, double y) {
  // Read now and captured by value: the gesture's current event is gone by the time a waiting
  // press runs.
  const guint button = clicks_->get_current_button();
  const Gdk::ModifierType state = clicks_->get_current_event_state();
  // The focus comes at once, so that the keys after the click come here, whatever waits.
  widget_->grab_focus();
  if (go_on(false, [this, count, x, y, button, state] { press(count, x, y, button, state); })) {
    press(count, x, y, button, state);
  }
}

void LargeText::press(int count, double x, double y, guint button, Gdk::ModifierType state) {
  // This may run long after on_press, when the focus may have moved elsewhere.
  widget_->grab_focus();
  if (button == GDK_BUTTON_SECONDARY) {
    show_menu(x, y);
    return;
  }
  const std::size_t byte = byte_at(x, y);
  if (button == GDK_BUTTON_MIDDLE) {
    // What is pasted is what was selected, also when the primary selection has not settled yet.
    if (primary_settling_.connected()) {
      settle_primary();
    }
    // The caret moves only after settle_primary, which still needs the old selection. Ending the
    // group keeps the paste apart from earlier typing in undo.
    selection_ = {byte, byte};
    editor_.end_group();
    paste(widget_->get_primary_clipboard());
    return;
  }
  if (button != GDK_BUTTON_PRIMARY) {
    return;
  }
  // What is being composed belongs to the old caret, so the input method is reset before the caret
  // moves.
  gtk_im_context_reset(im_);
  goal_x_.reset();
  press_x_ = x;
  press_y_ = y;
  // Set before the branches below, so that a Shift+click or a double click can also be dragged on.
  dragging_ = true;
  if (count == 1 && (state & Gdk::ModifierType::SHIFT_MASK) != Gdk::ModifierType{}) {
    drag_unit_ = Unit::kCharacter;
    move_caret(byte, true);
    return;
  }
  if (count == 2) {
    // A word is chosen by the character under the pointer, as GTK's view chooses it.
    select_unit_at(byte_at(x, y, Pick::kCharacter), Unit::kWord);
    return;
  }
  // A third click chooses the line, and so does each further one.
  select_unit_at(byte, count == 1 ? Unit::kCharacter : Unit::kLine);
}

void LargeText::on_drag(double dx, double dy) {
  if (!go_on(false, [this, dx, dy] { on_drag(dx, dy); })) {
    return;
  }
  if (!dragging_) {
    return;
  }
  // The gesture reports offsets from the press: pressed at y 30 and moved by -50, the pointer is
  // at -20, above the view.
  drag_x_ = press_x_ + dx;
  drag_y_ = press_y_ + dy;
  const bool outside = drag_y_ < 0 || drag_y_ >= height_;
  // A pointer held still sends no drag events, so a timer keeps scrolling; the check stops a
  // second one from starting.
  if (outside && !auto_scrolling_.connected()) {
    auto_scrolling_ = Glib::signal_timeout().connect(
        [this] { return barrier("large view: auto-scroll", [&] { return auto_scroll(); }); }, 50);
  }
  // Outside the view the nearest visible row counts: in a height of 300, y 420 becomes 299. The
  // inner max keeps the clamp's bounds in order when the height is 0.
  extend_by_unit(byte_at(drag_x_, std::clamp(drag_y_, 0.0, std::max(height_ - 1.0, 0.0))));
}

// While a drag is held above or below the view, the view scrolls towards it, faster further out.
bool LargeText::auto_scroll() {
  // Returning false ends the timer; on_drag starts another if the pointer leaves again.
  if (!dragging_ || (drag_y_ >= 0 && drag_y_ < height_)) {
    return false;
  }
  // The distance is never 0: in a height of 300, y 300 gives 1 and y 310 gives 11. A step is at
  // most half the view, here 150.
  const double beyond = drag_y_ < 0 ? drag_y_ : drag_y_ - height_ + 1;
  scroll_.scroll_by(std::clamp(beyond, -height_ / 2.0, height_ / 2.0));
  // The text has moved under a still pointer, so the selection is extended again, to the row now
  // at the edge.
  extend_by_unit(byte_at(drag_x_, drag_y_ < 0 ? 0.0 : std::max(height_ - 1.0, 0.0)));
  return true;
}

void LargeText::on_drag_end() {
  if (!go_on(false, [this] { on_drag_end(); })) {
    return;
  }
  dragging_ = false;
  // auto_scroll would end itself at its next tick; disconnecting at once lets a new drag start its
  // own timer.
  auto_scrolling_.disconnect();
  selection_to_primary();
}

void LargeText::on_focus(bool in) {
  // Set first, because update_im_location and restart_blink both test it.
  focused_ = in;
  set_style_focus(widget_->gobj(), in);
  if (in) {
    gtk_im_context_focus_in(im_);
    update_im_location();
  } else {
    gtk_im_context_focus_out(im_);
  }
  restart_blink();
  widget_->queue_draw();
}

// The caret blinks as the desktop's settings say, and as GTK's view does: shown two thirds of
// each cycle, held shown for a whole cycle after it moves, and shown for good once it has
// blinked gtk-cursor-blink-timeout seconds without moving.
void LargeText::restart_blink() {
  blinking_.disconnect();
  caret_on_ = true;
  widget_->queue_draw();
  const Glib::RefPtr<Gtk::Settings> settings = widget_->get_settings();
  if (!focused_ || !settings->property_gtk_cursor_blink().get_value()) {
    return;
  }
  blinked_ms_ = 0;
  schedule_blink(blink_cycle_ms());
}

int LargeText::blink_cycle_ms() const {
  // The floor of 100 ms keeps the shortest phase, a third of a cycle, at 33 ms, so that the timer
  // never spins.
  return std::max(100, widget_->get_settings()->property_gtk_cursor_blink_time().get_value());
}

void LargeText::schedule_blink(int delay_ms) {
  blinking_ = Glib::signal_timeout().connect(
      [this] { return barrier("large view: caret blink", [&] { return blink(); }); },
      static_cast<unsigned>(delay_ms));
}

// Each timer fires once, since the shown and hidden phases differ in length: a cycle of 1200 ms is
// 800 shown and 400 hidden.
bool LargeText::blink() {
  const int cycle = blink_cycle_ms();
  const int timeout_s = widget_->get_settings()->property_gtk_cursor_blink_timeout().get_value();
  caret_on_ = !caret_on_;
  widget_->queue_draw();
  const int shown_for = caret_on_ ? cycle * 2 / 3 : cycle / 3;
  blinked_ms_ += shown_for;
  // Stops only as the caret is shown, so it stays visible. With a 1200 ms cycle and a 10 s
  // timeout, the sum at the eighth showing is 9600 and at the ninth 10800, where it ends. The
  // 64-bit product cannot overflow.
  if (caret_on_ && blinked_ms_ >= std::int64_t{1000} * timeout_s) {
    return false;
  }
  // blinking_ now holds the new timer; returning false removes only the one that has just fired.
  schedule_blink(shown_for);
  return false;
}

// The input method's candidate window goes beside the caret.
void LargeText::update_im_location() {
  // Before the first allocation there is no height, hence no place to report.
  if (!focused_ || height_ == 0) {
    return;
  }
  if (const auto caret = caret_rectangle()) {
    gtk_im_context_set_cursor_location(im_, caret->gobj());
  }
}

}  // namespace filemap::memo::large
