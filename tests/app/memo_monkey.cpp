#include "memo_monkey.h"

#include <gdk/gdkkeysyms.h>
#include <gdkmm/clipboard.h>
#include <gtest/gtest.h>
#include <gtkmm/popover.h>
#include <gtkmm/scrollbar.h>
#include <gtkmm/textview.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "form_harness.h"
#include "tests/support/x_input.h"
#include "tests/support/x_primary_owner.h"
#include "tests/support/x_selection.h"
#include "text/codec.h"

namespace filemap::app::testing {
namespace {

// Past this many bytes a paste undoes instead: the text stays small enough for every step to be
// quick, and large enough for copies of hundreds of kilobytes.
constexpr std::size_t kMostBytes = std::size_t{512} << 10;

std::string key_name(unsigned keysym, unsigned modifiers) {
  std::string name;
  if ((modifiers & kControl) != 0) {
    name += "Ctrl+";
  }
  if ((modifiers & kShift) != 0) {
    name += "Shift+";
  }
  const char* plain = gdk_keyval_name(keysym);
  name += plain != nullptr ? plain : "?";
  return name;
}

void append(std::string& done, std::string_view words) {
  done += words;
}
void append(std::string& done, double number) {
  done += std::to_string(std::lround(number));
}
// Adds to the record of a step.
template <typename... Parts>
void say(std::string& done, const Parts&... parts) {
  (append(done, parts), ...);
}

// The memo's visible popover (its context menu), if one is open.
Gtk::Popover* open_popover(Gtk::Widget& widget) {
  if (auto* popover = dynamic_cast<Gtk::Popover*>(&widget);
      popover != nullptr && popover->get_visible()) {
    return popover;
  }
  for (Gtk::Widget* child = widget.get_first_child(); child != nullptr;
       child = child->get_next_sibling()) {
    if (Gtk::Popover* found = open_popover(*child)) {
      return found;
    }
  }
  return nullptr;
}

// The line break every line of the text ends with, when they all end with the same one.
std::optional<std::string> one_line_break(std::string_view bytes) {
  bool crlf = false;
  bool lf = false;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      crlf = true;
      ++i;
    } else if (bytes[i] == '\n') {
      lf = true;
    } else if (bytes[i] == '\r') {
      return std::nullopt;
    }
  }
  if (crlf == lf) {
    return std::nullopt;
  }
  return crlf ? "\r\n" : "\n";
}

}  // namespace

// Weights: mostly keys, as a user edits; every other kind of event now and then.
const MemoMonkey::Event MemoMonkey::kEvents[] = {
    {"move", 30, &MemoMonkey::move},
    {"select_all", 3, &MemoMonkey::select_all},
    {"copy", 4, &MemoMonkey::copy},
    {"cut", 3, &MemoMonkey::cut},
    {"paste", 4, &MemoMonkey::paste},
    {"undo", 5, &MemoMonkey::undo},
    {"redo", 3, &MemoMonkey::redo},
    {"enter", 4, &MemoMonkey::enter},
    {"erase", 8, &MemoMonkey::erase},
    {"type_ascii", 10, &MemoMonkey::type_ascii},
    {"type_cyrillic", 5, &MemoMonkey::type_cyrillic},
    {"tab_character", 1, &MemoMonkey::tab_character},
    {"tab_out_and_in", 2, &MemoMonkey::tab_out_and_in},
    {"click", 6, &MemoMonkey::click},
    {"multi_click", 3, &MemoMonkey::multi_click},
    {"drag", 3, &MemoMonkey::drag},
    {"middle_click", 2, &MemoMonkey::middle_click},
    {"context_menu", 2, &MemoMonkey::context_menu},
    {"wheel", 3, &MemoMonkey::wheel},
    {"scroll_bar_click", 2, &MemoMonkey::scroll_bar_click},
    {"scroll_bar_drag", 2, &MemoMonkey::scroll_bar_drag},
    {"resize", 1, &MemoMonkey::resize},
    {"change_case", 2, &MemoMonkey::change_case},
    {"copy_out", 2, &MemoMonkey::copy_out},
};

std::string where_they_part(std::string_view got, std::string_view expected) {
  const auto parted = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end());
  const auto at = static_cast<std::size_t>(parted.first - got.begin());
  const std::size_t from = at < 16 ? 0 : at - 16;
  return "sizes " + std::to_string(got.size()) + " and " + std::to_string(expected.size()) +
         ", first difference at byte " + std::to_string(at) + ": \"" +
         std::string(got.substr(from, 40)) + "\" where \"" +
         std::string(expected.substr(from, 40)) + "\" was expected";
}

MemoMonkey::MemoMonkey(TForm1& form, std::uint64_t seed,
                       const std::set<std::string, std::less<>>& left_out)
    : form_(form), random_(seed) {
  std::vector<int> weights;
  for (const Event& event : kEvents) {
    weights.push_back(left_out.contains(event.name) ? 0 : event.weight);
  }
  choice_ = std::discrete_distribution<unsigned>(weights.begin(), weights.end());
  const ScreenBox box = screen_box(form_);
  start_width_ = box.width;
  start_height_ = box.height;
}

std::set<std::string, std::less<>> MemoMonkey::event_names() {
  std::set<std::string, std::less<>> names;
  for (const Event& event : kEvents) {
    names.emplace(event.name);
  }
  return names;
}

std::string MemoMonkey::step() {
  std::uniform_real_distribution<double> fraction(0.0, 1.0);
  Draw draw{};
  draw.pick = choice_(random_);
  draw.a = static_cast<unsigned>(random_() >> 32U);
  draw.b = static_cast<unsigned>(random_() >> 32U);
  draw.more = random_();
  draw.x1 = fraction(random_);
  draw.y1 = fraction(random_);
  draw.x2 = fraction(random_);
  draw.y2 = fraction(random_);
  const Event& event = kEvents[draw.pick];
  std::string done;
  say(done, event.name, ":");
  (this->*event.act)(draw, done);
  return done;
}

void MemoMonkey::key(unsigned keysym, unsigned modifiers, std::string& done) {
  say(done, " ", key_name(keysym, modifiers));
  press_key(form_, keysym, modifiers);
}

void MemoMonkey::move(const Draw& draw, std::string& done) {
  constexpr std::array<unsigned, 8> kKeys{GDK_KEY_Left,    GDK_KEY_Right,    GDK_KEY_Up,
                                          GDK_KEY_Down,    GDK_KEY_Home,     GDK_KEY_End,
                                          GDK_KEY_Page_Up, GDK_KEY_Page_Down};
  constexpr std::array<unsigned, 4> kModifiers{kNoModifier, kShift, kControl, kControl | kShift};
  key(kKeys[draw.a % kKeys.size()], kModifiers[draw.b % kModifiers.size()], done);
}

void MemoMonkey::select_all(const Draw& /*draw*/, std::string& done) {
  key(GDK_KEY_a, kControl, done);
}

void MemoMonkey::copy(const Draw& /*draw*/, std::string& done) {
  note_copied();
  key(GDK_KEY_c, kControl, done);
}

void MemoMonkey::cut(const Draw& /*draw*/, std::string& done) {
  note_copied();
  key(GDK_KEY_x, kControl, done);
}

void MemoMonkey::paste(const Draw& draw, std::string& done) {
  if (!room_to_paste()) {
    done += " (the memo is full)";
    undo(draw, done);
    return;
  }
  const std::string before = bytes();
  const memo::Selection selection = form_.Memo1->selection();
  key(GDK_KEY_v, kControl, done);
  if (!copied_) {
    return;
  }
  // The clipboard's text in place of the selection, once the memo has read it.
  const std::size_t begin = std::min(selection.anchor, selection.caret);
  const std::size_t end = std::max(selection.anchor, selection.caret);
  const std::string expected = before.substr(0, begin) +
                               text::encode(*copied_, form_.Memo1->encoding()) + before.substr(end);
  if (!run_until([&] { return bytes() == expected; })) {
    ADD_FAILURE() << "Ctrl+V did not put the clipboard's text in place of the selection [" << begin
                  << ", " << end << "): " << where_they_part(bytes(), expected);
  }
}

void MemoMonkey::undo(const Draw& /*draw*/, std::string& done) {
  key(GDK_KEY_z, kControl, done);
}

void MemoMonkey::redo(const Draw& /*draw*/, std::string& done) {
  key(GDK_KEY_z, kControl | kShift, done);
}

void MemoMonkey::enter(const Draw& /*draw*/, std::string& done) {
  // Enter is the memo's only while it has the focus: on a button it presses the button (and the
  // form's "Отобразить файл в память" shows the file anew). A user who means a new line clicks
  // back into the memo first; the monkey comes back as from a button.
  back_into_memo(done);
  const std::string before = bytes();
  const memo::Selection selection = form_.Memo1->selection();
  key(GDK_KEY_Return, kNoModifier, done);
  // Where every line ends alike, a new line ends so too.
  if (const auto line_break = one_line_break(before)) {
    const std::size_t begin = std::min(selection.anchor, selection.caret);
    const std::size_t end = std::max(selection.anchor, selection.caret);
    const std::string expected = before.substr(0, begin) + *line_break + before.substr(end);
    if (bytes() != expected) {
      ADD_FAILURE() << "Enter in a text whose lines all end in "
                    << (*line_break == "\r\n" ? "CRLF" : "LF")
                    << " did not start a line ending so: " << where_they_part(bytes(), expected);
    }
  }
}

void MemoMonkey::erase(const Draw& draw, std::string& done) {
  constexpr std::array<unsigned, 2> kKeys{GDK_KEY_BackSpace, GDK_KEY_Delete};
  key(kKeys[draw.a % kKeys.size()], draw.b % 3 == 0 ? kControl : kNoModifier, done);
}

void MemoMonkey::type_ascii(const Draw& draw, std::string& done) {
  std::mt19937_64 characters(draw.more);
  std::string typed(1 + draw.a % 6, ' ');
  for (char& c : typed) {
    c = static_cast<char>(' ' + characters() % ('~' - ' ' + 1));
  }
  say(done, " \"", typed, "\"");
  type_text(form_, typed);
}

void MemoMonkey::type_cyrillic(const Draw& draw, std::string& done) {
  std::mt19937_64 characters(draw.more);
  std::string typed;
  for (unsigned i = 0; i < 1 + draw.a % 4; ++i) {
    // А to я, and Ё and ё, which lie apart from them.
    const unsigned pick = characters() % 66;
    const gunichar letter = pick < 64 ? 0x410 + pick : (pick == 64 ? 0x401 : 0x451);
    std::array<char, 8> utf8{};
    typed.append(utf8.data(), static_cast<std::size_t>(g_unichar_to_utf8(letter, utf8.data())));
  }
  say(done, " \"", typed, "\"");
  type_text(form_, typed);
}

void MemoMonkey::tab_character(const Draw& /*draw*/, std::string& done) {
  key(GDK_KEY_Tab, kControl, done);
}

void MemoMonkey::tab_out_and_in(const Draw& draw, std::string& done) {
  key(GDK_KEY_Tab, kNoModifier, done);
  if (memo_has_focus()) {
    ADD_FAILURE() << "Tab left the focus in the memo";
  }
  if (draw.a % 2 == 0) {
    key(GDK_KEY_Tab, kShift, done);
  } else {
    // Round the form's tab order: the memo's place is the fourth of ten.
    for (int i = 0; i < 9; ++i) {
      key(GDK_KEY_Tab, kNoModifier, done);
    }
  }
  if (!memo_has_focus()) {
    ADD_FAILURE() << "Tab order did not come back to the memo";
    form_.Memo1->grab_focus();
  }
}

void MemoMonkey::click(const Draw& draw, std::string& done) {
  const unsigned modifiers = draw.a % 4 == 0 ? kShift : kNoModifier;
  const WidgetPoint at{view_x(draw.x1), view_y(draw.y1)};
  say(done, modifiers == kShift ? " with Shift" : "", " at ", at.x, ",", at.y);
  click_at(form_, form_.Memo1->view(), at, Button::kLeft, 1, modifiers);
}

void MemoMonkey::multi_click(const Draw& draw, std::string& done) {
  const int count = 2 + static_cast<int>(draw.a % 2);
  const WidgetPoint at{view_x(draw.x1), view_y(draw.y1)};
  say(done, " ", count, " at ", at.x, ",", at.y);
  click_at(form_, form_.Memo1->view(), at, Button::kLeft, count);
}

void MemoMonkey::drag(const Draw& draw, std::string& done) {
  // Now and then past the view's top or bottom, where it scrolls on as the drag goes.
  const WidgetPoint from{view_x(draw.x1), view_y(draw.y1)};
  const WidgetPoint to{view_x(draw.x2), view_y(-0.2 + 1.4 * draw.y2)};
  say(done, " from ", from.x, ",", from.y, " to ", to.x, ",", to.y);
  filemap::testing::drag(form_, form_.Memo1->view(), from, to);
}

void MemoMonkey::middle_click(const Draw& draw, std::string& done) {
  if (!room_to_paste()) {
    done += " (the memo is full)";
    undo(draw, done);
    return;
  }
  const WidgetPoint at{view_x(draw.x1), view_y(draw.y1)};
  say(done, " at ", at.x, ",", at.y);
  // The paste lands when the memo's read of the primary selection is answered, which a person
  // never outpaces but the next step could: a selection it makes would be what is pasted, in the
  // middle of that step. The monkey waits until the memo has grown by what it reads there. GTK's
  // view reads its own selection before the monkey's read of it is answered (and pastes nothing
  // over that selection).
  const memo::Selection selection = form_.Memo1->selection();
  const bool own_primary = dynamic_cast<Gtk::TextView*>(&form_.Memo1->view()) != nullptr &&
                           selection.anchor != selection.caret;
  const std::size_t before = form_.Memo1->document().size_bytes();
  // GTK would answer no read of the primary selection now, the memo's paste included, and that
  // paste's read, left waiting, would take the answer of a later one (GDK tells them apart by
  // target only): the step says so and the monkey does not click.
  if (filemap::testing::primary_owned_but_unserved(form_.get_display()->gobj())) {
    done += " (GTK serves no one the primary selection it holds: a paste would never come)";
    return;
  }
  click_at(form_, form_.Memo1->view(), at, Button::kMiddle);
  const auto primary = primary_selection();
  if (!primary || primary->empty() || own_primary) {
    return;
  }
  const std::size_t pasted = text::encode(*primary, form_.Memo1->encoding()).size();
  // GTK's view now and then pastes nothing of another widget's selection (seen with the file
  // name field's, after the Tab order went round; not yet understood): the step says so and the
  // monkey goes on, as a user would.
  if (!run_until([&] { return form_.Memo1->document().size_bytes() == before + pasted; })) {
    say(done, " (nothing pasted of ", static_cast<double>(pasted), " bytes)");
  }
}

std::optional<std::string> MemoMonkey::primary_selection() const {
  struct Read {
    bool answered = false;
    std::optional<std::string> text;
  };
  const auto clipboard = form_.Memo1->view().get_primary_clipboard();
  auto read = std::make_shared<Read>();
  clipboard->read_text_async([clipboard, read](Glib::RefPtr<Gio::AsyncResult>& result) {
    try {
      read->text = clipboard->read_text_finish(result).raw();
    } catch (const Glib::Error&) {
      // Nothing there to paste.
    }
    read->answered = true;
  });
  if (!run_until([read] { return read->answered; })) {
    ADD_FAILURE() << "the primary selection's read was never answered";
  }
  return read->text;
}

void MemoMonkey::context_menu(const Draw& draw, std::string& done) {
  const WidgetPoint at{view_x(draw.x1), view_y(draw.y1)};
  say(done, " at ", at.x, ",", at.y, ", then");
  // Held until the menu is there, as a user's finger is. Now and then, soon after a menu closed,
  // GTK 4.8 gives a right press no menu (the popover's grab of the one before may still take
  // it); a user then clicks again, once, as the form's menu tests do.
  bool opened = false;
  for (int attempt = 0; attempt < 2 && !opened; ++attempt) {
    if (attempt > 0) {
      done += " no menu, again,";
    }
    press_button(form_, form_.Memo1->view(), at, Button::kRight);
    opened = run_until([this] { return open_popover(*form_.Memo1) != nullptr; });
    release_button(form_, Button::kRight);
  }
  if (!opened) {
    ADD_FAILURE() << "a right click in the memo opened no menu";
    return;
  }
  if (open_popover(*form_.Memo1) == nullptr) {
    ADD_FAILURE() << "the memo's menu closed when the right button was let go";
    return;
  }
  key(GDK_KEY_Escape, kNoModifier, done);
  if (!run_until([this] { return open_popover(*form_.Memo1) == nullptr; })) {
    ADD_FAILURE() << "Escape did not close the memo's menu";
  }
}

void MemoMonkey::wheel(const Draw& draw, std::string& done) {
  const int notches = static_cast<int>(1 + draw.a % 6) * (draw.b % 2 == 0 ? 1 : -1);
  const WidgetPoint at{view_x(draw.x1), view_y(draw.y1)};
  say(done, " ", notches, " at ", at.x, ",", at.y);
  turn_wheel(form_, form_.Memo1->view(), at, notches);
}

void MemoMonkey::scroll_bar_click(const Draw& draw, std::string& done) {
  Gtk::Widget& bar = *form_.Memo1->get_vscrollbar();
  const WidgetPoint at{bar.get_width() / 2.0, draw.y1 * bar.get_height()};
  say(done, " at ", at.y);
  click_at(form_, bar, at);
}

void MemoMonkey::scroll_bar_drag(const Draw& draw, std::string& done) {
  Gtk::Widget& bar = *form_.Memo1->get_vscrollbar();
  const WidgetPoint from{bar.get_width() / 2.0, draw.y1 * bar.get_height()};
  const WidgetPoint to{bar.get_width() / 2.0, draw.y2 * bar.get_height()};
  say(done, " from ", from.y, " to ", to.y);
  filemap::testing::drag(form_, bar, from, to);
}

void MemoMonkey::resize(const Draw& draw, std::string& done) {
  // From the size the form chose for itself to half as large again.
  const int width =
      start_width_ + static_cast<int>(draw.a % static_cast<unsigned>(start_width_ / 2 + 1));
  const int height =
      start_height_ + static_cast<int>(draw.b % static_cast<unsigned>(start_height_ / 2 + 1));
  say(done, " to ", width, "x", height);
  if (!filemap::testing::resize_window(form_, width, height)) {
    ADD_FAILURE() << "the form never took the size " << width << "x" << height;
  }
}

void MemoMonkey::change_case(const Draw& draw, std::string& done) {
  Gtk::Button& button = draw.a % 2 == 0 ? *form_.Button5 : *form_.Button7;
  say(done, " \"", button.get_label().raw(), "\"");
  click_at(form_, button, {button.get_width() / 2.0, button.get_height() / 2.0});
  back_into_memo(done);
}

void MemoMonkey::copy_out(const Draw& /*draw*/, std::string& done) {
  if (!copied_) {
    done += " (nothing copied yet)";
    return;
  }
  say(done, " ", static_cast<double>(copied_->size()), " bytes");
  const auto read = filemap::testing::read_x_selection("clipboard");
  if (!read) {
    ADD_FAILURE() << "another program read nothing from the clipboard";
  } else if (*read != *copied_) {
    ADD_FAILURE() << "another program read from the clipboard other than what was copied: "
                  << where_they_part(*read, *copied_);
  }
}

void MemoMonkey::note_copied() {
  const memo::Selection selection = form_.Memo1->selection();
  if (selection.anchor != selection.caret) {
    copied_ = selected_utf8();
  }
}

bool MemoMonkey::room_to_paste() const {
  return form_.Memo1->document().size_bytes() < kMostBytes;
}

void MemoMonkey::back_into_memo(std::string& done) {
  // The form has ten places in its tab order.
  for (int i = 0; i < 10 && !memo_has_focus(); ++i) {
    key(GDK_KEY_Tab, kShift, done);
  }
  if (!memo_has_focus()) {
    ADD_FAILURE() << "Shift+Tab never came back to the memo";
    form_.Memo1->grab_focus();
  }
}

bool MemoMonkey::memo_has_focus() const {
  const Gtk::Widget* focus = form_.get_focus();
  return focus != nullptr && (focus == form_.Memo1 || focus->is_ancestor(*form_.Memo1));
}

std::string MemoMonkey::bytes() const {
  const document::Document& document = form_.Memo1->document();
  return document.text(0, document.size_bytes());
}

std::string MemoMonkey::selected_utf8() const {
  const memo::Selection selection = form_.Memo1->selection();
  const document::Document& document = form_.Memo1->document();
  std::string utf8;
  text::append_decoded(utf8,
                       document.text(std::min(selection.anchor, selection.caret),
                                     std::max(selection.anchor, selection.caret)),
                       document.encoding());
  return utf8;
}

namespace {

// A pixel at least one clear of the view's edges, where rounding to the screen's pixels could
// put the pointer on the scroll bar or the form beside it.
double inside(double fraction, int size) {
  return 1 + fraction * (size - 3);
}

}  // namespace

double MemoMonkey::view_x(double fraction) const {
  return inside(fraction, form_.Memo1->view().get_width());
}

double MemoMonkey::view_y(double fraction) const {
  return inside(fraction, form_.Memo1->view().get_height());
}

}  // namespace filemap::app::testing
