// A whole new text put in place of one read with the caret at its end, by the user's road through
// the form (close the descriptors, open another file, map and read it, all by real clicks), from
// either view to either: the memo logs no fault, shows the new text from its start, and its caret
// then reaches the new text's end.

#include <gdk/gdkkeysyms.h>
#include <gtkmm/adjustment.h>

#include <cstddef>
#include <string>

#include "form_harness.h"
#include "tests/support/logged_warnings.h"

namespace filemap::app::testing {
namespace {

// Lines of 64 bytes ("a"s and an LF), `size` bytes in all.
std::string short_lines(std::size_t size) {
  const std::string line = std::string(63, 'a') + '\n';
  std::string text;
  text.reserve(size + line.size());
  while (text.size() < size) {
    text += line;
  }
  text.resize(size);
  return text;
}

// A few short lines around one too long for GTK's view: a short text in the memo's own view.
std::string long_line(std::size_t length) {
  return "first\n" + std::string(length, 'x') + "\nlast\n";
}

// A fault the memo's barrier logged, or GTK's warning, fails the test.
void expect_nothing_logged() {
  for (const auto& message : filemap::testing::take_logged_warnings()) {
    ADD_FAILURE() << "logged: " << message.domain << ": " << message.text;
  }
}

struct Text {
  std::string name;
  std::string bytes;
  TMemo::ViewKind view;
};

struct Switch {
  Text from;
  Text to;
};

class ViewSwitch : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    ASSERT_TRUE(focus_window(*form));
  }

  // Descriptors closed, the file opened, mapped and read, each by a click on its button.
  void read_by_clicks(const std::string& path) {
    click_at(*form, *form->Button8, {10, 10});
    form->Edit1->set_text(path);
    for (Gtk::Button* button : {form->Button2, form->Button3, form->Button4}) {
      click_at(*form, *button, {10, 10});
    }
    // A text of 4 MiB and more comes in part first.
    ASSERT_TRUE(run_until([this] { return !form->Memo1->busy(); }));
    ASSERT_TRUE(settle_frames());
  }

  // The memo shows `text` from its start, and Ctrl+End takes its caret to the text's end, the
  // view going down with it.
  void expect_shown(const Text& text) {
    SCOPED_TRACE("shown: " + text.name);
    const auto scroll = form->Memo1->get_vadjustment();
    EXPECT_EQ(form->Memo1->view_kind(), text.view);
    EXPECT_EQ(memo_text(), text.bytes);
    EXPECT_EQ(form->Memo1->selection(), (memo::Selection{0, 0}));
    EXPECT_EQ(scroll->get_value(), 0);
    click_at(*form, *form->Memo1, {3, 6});
    press_key(*form, GDK_KEY_End, kControl);
    EXPECT_EQ(form->Memo1->selection(), (memo::Selection{text.bytes.size(), text.bytes.size()}));
    EXPECT_TRUE(run_until([&] { return scroll->get_value() > 0; }));
    ASSERT_TRUE(settle_frames());
  }
};

TEST_F(ViewSwitch, ANewTextAfterTheCaretWentToTheEndShowsWithNoFault) {
  const std::size_t large = TMemo::kSmallTextBelow + 4096;
  const Text large_text{"a text of 4 MiB and more", short_lines(large), TMemo::ViewKind::kLarge};
  const Text shorter_large{"a shorter text with a long line",
                           long_line(TMemo::kSmallLineBelow + 100), TMemo::ViewKind::kLarge};
  const Text small_text{"a small text", short_lines(2000), TMemo::ViewKind::kSmall};
  const Switch switches[] = {
      {large_text, small_text},
      {small_text, large_text},
      {large_text, shorter_large},
      {shorter_large, small_text},
  };
  filemap::testing::take_logged_warnings();
  for (std::size_t i = 0; i < std::size(switches); ++i) {
    const Switch& step = switches[i];
    SCOPED_TRACE(step.from.name + ", then " + step.to.name);
    read_by_clicks(folder.write("from" + std::to_string(i) + ".txt", step.from.bytes));
    expect_shown(step.from);
    read_by_clicks(folder.write("to" + std::to_string(i) + ".txt", step.to.bytes));
    expect_nothing_logged();
    expect_shown(step.to);
    expect_nothing_logged();
  }
}

}  // namespace
}  // namespace filemap::app::testing
