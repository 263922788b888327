// What users do in Memo1, through real key presses and mouse events, for each of its views: the
// fixture gives every text to the view under test and puts the keyboard focus in it.
#pragma once

#include <gdk/gdkkeysyms.h>
#include <gtkmm/adjustment.h>

#include <ostream>
#include <string>
#include <vector>

#include "form_harness.h"
#include "tests/support/x_input.h"

namespace filemap::app::testing {

struct Key {
  unsigned keysym;
  unsigned modifiers = kNoModifier;
};

class MemoBehaviour : public FormTest, public ::testing::WithParamInterface<TMemo::ViewKind> {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    form->Memo1->set_view_choice(TMemo::only(GetParam()));
    ASSERT_EQ(form->Memo1->view_kind(), GetParam());
    ASSERT_TRUE(focus_window(*form));
    focus_memo();
  }

  // A view put in place of the other is laid out at the next frame, not by flushing events.
  void focus_memo() {
    form->Memo1->view().grab_focus();
    ASSERT_TRUE(run_until([this] { return form->Memo1->view().get_width() > 0; }));
    flush_events();
  }

  // The file's text shown in the memo, the focus in it and the caret at its start.
  void show(const std::string& bytes) {
    show_file(folder.write("shown.txt", bytes));
    ASSERT_EQ(form->Memo1->view_kind(), GetParam());
    focus_memo();
  }
  // A text set as a whole, in the memo's encoding.
  void set(const std::string& utf8) {
    form->Memo1->set_text(utf8);
    ASSERT_EQ(form->Memo1->view_kind(), GetParam());
    focus_memo();
  }

  void press(const std::vector<Key>& keys) {
    for (const Key& key : keys) {
      press_key(*form, key.keysym, key.modifiers);
    }
  }
  void press(unsigned keysym, unsigned modifiers = kNoModifier, int times = 1) {
    for (int i = 0; i < times; ++i) {
      press_key(*form, keysym, modifiers);
    }
  }
  void type(const std::string& ascii) { type_text(*form, ascii); }

  [[nodiscard]] std::string bytes() const {
    const document::Document& document = form->Memo1->document();
    return document.text(0, document.size_bytes());
  }
  [[nodiscard]] memo::Selection selection() const { return form->Memo1->selection(); }
  [[nodiscard]] Glib::RefPtr<Gtk::Adjustment> scroll() const {
    return form->Memo1->get_vadjustment();
  }

  // Points of the memo's text area, from the memo's own allocation: near its top left corner
  // (the first line's start) and at the right end of its first line, left of the scroll bar.
  [[nodiscard]] static WidgetPoint first_line_start() { return {3, 6}; }
  [[nodiscard]] WidgetPoint first_line_end() const {
    return {static_cast<double>(form->Memo1->get_width()) - 24, 6};
  }
  [[nodiscard]] WidgetPoint middle() const {
    return {form->Memo1->get_width() / 2.0, form->Memo1->get_height() / 2.0};
  }

  void click_memo(WidgetPoint point, Button button = Button::kLeft, int count = 1,
                  unsigned modifiers = kNoModifier) {
    click_at(*form, *form->Memo1, point, button, count, modifiers);
  }

  // Lines "line 0" to "line <count - 1>", each ended by LF: more than the memo shows.
  [[nodiscard]] static std::string many_lines(int count = 200) {
    std::string text;
    for (int i = 0; i < count; ++i) {
      text += "line " + std::to_string(i) + "\n";
    }
    return text;
  }
  // Waits until the memo has laid out enough of its text to scroll.
  [[nodiscard]] bool scrollable() const {
    return run_until([this] { return scroll()->get_upper() > 2 * scroll()->get_page_size(); });
  }
};

// The test name's suffix for a view.
inline std::string view_name(const ::testing::TestParamInfo<TMemo::ViewKind>& info) {
  return info.param == TMemo::ViewKind::kSmall ? "Small" : "Large";
}

}  // namespace filemap::app::testing

namespace filemap::memo {

// The view's name where a test's parameter is printed, as in CTest's list of tests.
inline void PrintTo(TMemo::ViewKind kind, std::ostream* out) {
  *out << (kind == TMemo::ViewKind::kSmall ? "small view" : "large view");
}

}  // namespace filemap::memo
