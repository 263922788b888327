// Memo1's undo and redo by the keys, grouped as GTK 4.8's own text view groups typing (measured
// there with the same key presses); the history a shown file starts; scrolling by the wheel; the
// case buttons, which keep the caret and the scroll position.

#include "memo_behaviour.h"

namespace filemap::app::testing {
namespace {

using MemoHistory = MemoBehaviour;

struct GroupingCase {
  const char* name;
  std::string text;
  std::vector<Key> keys;           // from the text's end, after the typing
  std::string typed;               // typed first, at the end
  std::vector<std::string> steps;  // the text after each Ctrl+Z, back to the start
};

TEST_P(MemoHistory, UndoTakesBackWhatGtkGroupsAsOneStep) {
  const GroupingCase cases[] = {
      {"a word with the spaces before it",
       "",
       {},
       "hello world  foo",
       {"hello world", "hello", ""}},
      {"a line break alone, and the word after it",
       "",
       {},
       "ab\ncd\n\nef",
       {"ab\ncd\n\n", "ab\ncd\n", "ab\ncd", "ab\n", "ab", ""}},
      {"punctuation within the word", "", {}, "abc, def.ghi", {"abc,", ""}},
      {"a run of Backspace",
       "abcdef ghijkl",
       {{GDK_KEY_BackSpace},
        {GDK_KEY_BackSpace},
        {GDK_KEY_BackSpace},
        {GDK_KEY_BackSpace},
        {GDK_KEY_BackSpace},
        {GDK_KEY_BackSpace},
        {GDK_KEY_BackSpace},
        {GDK_KEY_BackSpace}},
       "",
       {"abcdef ghijkl"}},
      {"a run of Delete, up to a space",
       "ab  cd ef",
       {{GDK_KEY_Home},
        {GDK_KEY_Delete},
        {GDK_KEY_Delete},
        {GDK_KEY_Delete},
        {GDK_KEY_Delete},
        {GDK_KEY_Delete},
        {GDK_KEY_Delete},
        {GDK_KEY_Delete},
        {GDK_KEY_Delete},
        {GDK_KEY_Delete}},
       "",
       {" ef", "  cd ef", "ab  cd ef"}},
      {"Ctrl+Backspace runs",
       "one two three",
       {{GDK_KEY_BackSpace, kControl}, {GDK_KEY_BackSpace, kControl}},
       "",
       {"one two three"}},
  };
  for (const GroupingCase& c : cases) {
    SCOPED_TRACE(c.name);
    set(c.text);
    press(GDK_KEY_End, kControl);
    for (const char ch : c.typed) {
      if (ch == '\n') {
        press(GDK_KEY_Return);
      } else {
        type(std::string(1, ch));
      }
    }
    press(c.keys);
    for (const std::string& step : c.steps) {
      press(GDK_KEY_z, kControl);
      EXPECT_EQ(bytes(), step);
    }
    EXPECT_FALSE(form->Memo1->document().can_undo());
  }
}

// Typing goes on in the step before only where that step left off, however the caret got there.
TEST_P(MemoHistory, TypingElsewhereStartsAStep) {
  type("abc");
  press(GDK_KEY_Left);
  type("d");
  press(GDK_KEY_z, kControl);
  EXPECT_EQ(bytes(), "abc");
  press(GDK_KEY_Right);
  type("e");
  press(GDK_KEY_Left);
  press(GDK_KEY_Right);
  type("f");
  press(GDK_KEY_z, kControl);
  EXPECT_EQ(bytes(), "abc");
  press(GDK_KEY_z, kControl);
  EXPECT_EQ(bytes(), "");
}

TEST_P(MemoHistory, TypingOverASelectionIsTheDeletionAndTheTypingGoingOn) {
  set("one two");
  press(GDK_KEY_a, kControl);
  type("xyz");
  press(GDK_KEY_z, kControl);
  EXPECT_EQ(bytes(), "");
  press(GDK_KEY_z, kControl);
  EXPECT_EQ(bytes(), "one two");
  press(GDK_KEY_z, kControl | kShift);
  press(GDK_KEY_z, kControl | kShift);
  EXPECT_EQ(bytes(), "xyz");
}

TEST_P(MemoHistory, AShownFileClearsTheHistory) {
  type("typed");
  show("from the file");
  press(GDK_KEY_z, kControl);
  EXPECT_EQ(bytes(), "from the file");
  type("x");
  press(GDK_KEY_z, kControl);
  EXPECT_EQ(bytes(), "from the file");
}

TEST_P(MemoHistory, UndoAfterACaseButtonRestoresTheExactBytes) {
  const std::string file = "Mixed \xC0\xE0 \xA8\xB8\r\n\x01z";
  show(file);
  click(*form->Button5);
  ASSERT_EQ(bytes(), "MIXED \xC0\xC0 \xA8\xA8\r\n\x01Z");
  focus_memo();
  press(GDK_KEY_z, kControl);
  EXPECT_EQ(bytes(), file);
  click(*form->Button7);
  focus_memo();
  press(GDK_KEY_z, kControl);
  EXPECT_EQ(bytes(), file);
  press(GDK_KEY_z, kControl | kShift);
  EXPECT_EQ(bytes(), "mixed \xE0\xE0 \xB8\xB8\r\n\x01z");
}

TEST_P(MemoHistory, TheWheelScrollsTheView) {
  set(many_lines());
  ASSERT_TRUE(scrollable());
  turn_wheel(*form, *form->Memo1, middle(), 3);
  ASSERT_TRUE(run_until([this] { return scroll()->get_value() > 0; }));
  const double down = scroll()->get_value();
  turn_wheel(*form, *form->Memo1, middle(), -1);
  ASSERT_TRUE(run_until([&] { return scroll()->get_value() < down; }));
  EXPECT_EQ(selection(), (memo::Selection{0, 0}));
}

// The caret put by keys and the view scrolled by the wheel stay where they are through both
// case buttons, whether or not a letter changes.
TEST_P(MemoHistory, CaseButtonsKeepTheCaretAndTheScrollPosition) {
  set(many_lines());
  ASSERT_TRUE(scrollable());
  press(GDK_KEY_Page_Down, kNoModifier, 2);
  press(GDK_KEY_Right, kShift, 2);
  const memo::Selection selected = selection();
  ASSERT_NE(selected.anchor, selected.caret);
  turn_wheel(*form, *form->Memo1, middle(), 1);
  // Once the view has followed the caret and then the wheel, it stays.
  double top = -1;
  ASSERT_TRUE(run_until([&] {
    const double now = scroll()->get_value();
    const bool settled = now == top;
    top = now;
    return settled;
  }));
  ASSERT_GT(top, 0);
  for (Gtk::Button* button : {form->Button7, form->Button5, form->Button5, form->Button7}) {
    click(*button);
    flush_events();
    EXPECT_EQ(selection(), selected);
    // GTK rounds the position to whole pixels as it lays the text out again.
    EXPECT_NEAR(scroll()->get_value(), top, 1.0);
  }
  EXPECT_EQ(bytes(), many_lines());
}

INSTANTIATE_TEST_SUITE_P(Views, MemoHistory,
                         ::testing::Values(TMemo::ViewKind::kSmall, TMemo::ViewKind::kLarge),
                         view_name);

}  // namespace
}  // namespace filemap::app::testing
