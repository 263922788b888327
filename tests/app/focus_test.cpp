// The keyboard, through real key presses: the tab order, Tab and Enter in the memo, typing into
// Edit1, and the keys that close a message box.

#include <gdk/gdkkeysyms.h>

#include <string>

#include "form_harness.h"
#include "tests/support/x_input.h"

namespace filemap::app::testing {
namespace {

class Keyboard : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    ASSERT_TRUE(focus_window(*form));
  }

  bool focus_in(Gtk::Widget& widget) {
    Gtk::Widget* focus = form->get_focus();
    return focus != nullptr && (focus == &widget || focus->is_ancestor(widget));
  }

  std::vector<Gtk::Widget*> tab_order() {
    return {form->Edit1,   form->Button1, form->Button2, form->Memo1,   form->Button3,
            form->Button4, form->Button5, form->Button6, form->Button7, form->Button8};
  }
};

// Button6 (save) comes before Button7 (lower case) though it lies below it; labels and panels
// take no focus; after the last control the focus goes round to the first.
TEST_F(Keyboard, TabFollowsTheFormsTabOrderAndShiftTabGoesBack) {
  const auto order = tab_order();
  ASSERT_TRUE(focus_in(*order.front()));
  for (std::size_t i = 1; i <= order.size(); ++i) {
    press_key(*form, GDK_KEY_Tab);
    EXPECT_TRUE(focus_in(*order[i % order.size()])) << "Tab number " << i;
  }
  for (std::size_t i = order.size(); i-- > 0;) {
    press_key(*form, GDK_KEY_Tab, kShift);
    EXPECT_TRUE(focus_in(*order[i])) << "Shift+Tab to place " << i;
  }
}

TEST_F(Keyboard, TypingGoesIntoEdit1) {
  type_text(*form, "/tmp/Some_File-1.txt");
  EXPECT_EQ(form->Edit1->get_text(), "/tmp/Some_File-1.txt");
}

TEST_F(Keyboard, EnterInTheMemoStartsANewLineAndTabMovesTheFocusOn) {
  form->Memo1->grab_focus();
  type_text(*form, "ab");
  press_key(*form, GDK_KEY_Return);
  type_text(*form, "c");
  press_key(*form, GDK_KEY_KP_Enter);
  EXPECT_EQ(memo_text(), "ab\nc\n");
  press_key(*form, GDK_KEY_Tab);
  EXPECT_TRUE(focus_in(*form->Button3));
  EXPECT_EQ(memo_text(), "ab\nc\n");
}

TEST_F(Keyboard, EnterAndEscCloseAMessageBoxAndTheKeysGoToTheFormAgain) {
  for (const unsigned key : {GDK_KEY_Return, GDK_KEY_Escape}) {
    click(*form->Button3);
    ASSERT_EQ(message_boxes().size(), 1u);
    Gtk::Window& box = *message_boxes().front();
    ASSERT_TRUE(focus_window(box));
    press_key(box, key);
    EXPECT_TRUE(run_until([] { return message_boxes().empty(); })) << "key " << key;
    flush_events();
    EXPECT_TRUE(run_until([this] { return form->is_active(); })) << "key " << key;
    form->Edit1->set_text("");
    type_text(*form, "a");
    EXPECT_EQ(form->Edit1->get_text(), "a") << "key " << key;
  }
}

}  // namespace
}  // namespace filemap::app::testing
