// Memo1's selection and clipboard: by keys, clicks and drags; copy, cut and paste by both key
// sets; the X11 primary selection pasted by the middle button; the context menu.

#include <gtkmm/popovermenu.h>

#include <algorithm>
#include <functional>

#include "memo_behaviour.h"

namespace filemap::app::testing {
namespace {

using MemoSelection = MemoBehaviour;

std::pair<std::size_t, std::size_t> ordered(memo::Selection selection) {
  return std::minmax(selection.anchor, selection.caret);
}

TEST_P(MemoSelection, ShiftKeysSelectAndTypingReplacesTheSelection) {
  set("one two\r\nthree");
  press(GDK_KEY_Right, kShift, 3);
  EXPECT_EQ(selection(), (memo::Selection{0, 3}));
  type("1");
  EXPECT_EQ(bytes(), "1 two\r\nthree");
  press(GDK_KEY_End, kControl | kShift);
  type("X");
  EXPECT_EQ(bytes(), "1X");
}

TEST_P(MemoSelection, CtrlASelectsTheWholeText) {
  set("first\nsecond");
  press(GDK_KEY_a, kControl);
  EXPECT_EQ(ordered(selection()), std::make_pair(std::size_t{0}, std::size_t{12}));
  type("z");
  EXPECT_EQ(bytes(), "z");
}

TEST_P(MemoSelection, ClicksPlaceTheCaretAndShiftClickSelects) {
  set("alpha beta\nsecond line");
  click_memo(first_line_end());
  EXPECT_EQ(selection(), (memo::Selection{10, 10}));
  click_memo(first_line_start());
  EXPECT_EQ(selection(), (memo::Selection{0, 0}));
  click_memo(first_line_end(), Button::kLeft, 1, kShift);
  EXPECT_EQ(selection(), (memo::Selection{0, 10}));
}

TEST_P(MemoSelection, DraggingSelects) {
  set("alpha beta\nsecond line");
  drag(*form, *form->Memo1, first_line_start(), first_line_end());
  EXPECT_EQ(selection(), (memo::Selection{0, 10}));
}

TEST_P(MemoSelection, DoubleClickSelectsAWord) {
  set("alpha beta\nsecond line");
  click_memo(first_line_start(), Button::kLeft, 2);
  EXPECT_EQ(ordered(selection()), std::make_pair(std::size_t{0}, std::size_t{5}));
}

TEST_P(MemoSelection, DoubleClickSelectsLettersWithoutThePunctuationAround) {
  set("«слово» and more");
  click_memo({first_line_start().x + 15, first_line_start().y}, Button::kLeft, 2);
  EXPECT_EQ(ordered(selection()), std::make_pair(std::size_t{2}, std::size_t{12}));
}

TEST_P(MemoSelection, DoubleClickBetweenWordsSelectsTheSpaceBetweenThem) {
  set("ab" + std::string(30, ' ') + "cd\nef");
  click_memo({first_line_start().x + 40, first_line_start().y}, Button::kLeft, 2);
  EXPECT_EQ(ordered(selection()), std::make_pair(std::size_t{2}, std::size_t{32}));
}

TEST_P(MemoSelection, TripleClickSelectsALine) {
  set("alpha beta\nsecond line");
  click_memo(first_line_end(), Button::kLeft, 3);
  const auto [begin, end] = ordered(selection());
  EXPECT_EQ(begin, 0U);
  EXPECT_GE(end, 10U);
  EXPECT_LE(end, 11U);
}

struct ClipboardCase {
  const char* name;
  Key copy;  // or cut
  bool cuts;
  Key paste;
};

// "ab cd": "cd" selected, copied or cut, pasted at the start.
TEST_P(MemoSelection, BothKeySetsCopyCutAndPaste) {
  const ClipboardCase cases[] = {
      {"Ctrl+C, Ctrl+V", {GDK_KEY_c, kControl}, false, {GDK_KEY_v, kControl}},
      {"Ctrl+X, Ctrl+V", {GDK_KEY_x, kControl}, true, {GDK_KEY_v, kControl}},
      {"Ctrl+Insert, Shift+Insert", {GDK_KEY_Insert, kControl}, false, {GDK_KEY_Insert, kShift}},
      {"Shift+Delete, Shift+Insert", {GDK_KEY_Delete, kShift}, true, {GDK_KEY_Insert, kShift}},
  };
  for (const ClipboardCase& c : cases) {
    SCOPED_TRACE(c.name);
    set("ab cd");
    press(GDK_KEY_End, kControl);
    press(GDK_KEY_Left, kShift, 2);
    press({c.copy});
    EXPECT_EQ(bytes(), c.cuts ? "ab " : "ab cd");
    press(GDK_KEY_Home, kControl);
    const std::string before = bytes();
    press({c.paste});
    ASSERT_TRUE(run_until([&] { return bytes() != before; }));
    EXPECT_EQ(bytes(), c.cuts ? "cdab " : "cdab cd");
  }
}

TEST_P(MemoSelection, TheMiddleButtonPastesThePrimarySelectionWhereItClicks) {
  set("abc def");
  press(GDK_KEY_End, kControl);
  press(GDK_KEY_Left, kShift, 3);
  click_memo(first_line_start(), Button::kMiddle);
  ASSERT_TRUE(run_until([&] { return bytes() != "abc def"; }));
  EXPECT_EQ(bytes(), "defabc def");
}

// Every widget below `widget`, its popovers included.
void each_descendant(Gtk::Widget& widget, const std::function<void(Gtk::Widget&)>& visit) {
  for (Gtk::Widget* child = widget.get_first_child(); child != nullptr;
       child = child->get_next_sibling()) {
    visit(*child);
    each_descendant(*child, visit);
  }
}

// The items of the open context menu, by their text.
std::vector<std::string> menu_items(Gtk::Widget& view) {
  std::vector<std::string> items;
  each_descendant(view, [&](Gtk::Widget& widget) {
    if (std::string(G_OBJECT_TYPE_NAME(widget.gobj())) != "GtkModelButton" ||
        !widget.is_drawable()) {
      return;
    }
    gchar* text = nullptr;
    g_object_get(widget.gobj(), "text", &text, nullptr);
    items.emplace_back(text != nullptr ? text : "");
    g_free(text);
  });
  return items;
}

Gtk::Widget* menu_item(Gtk::Widget& view, const std::string& text) {
  Gtk::Widget* found = nullptr;
  each_descendant(view, [&](Gtk::Widget& widget) {
    if (std::string(G_OBJECT_TYPE_NAME(widget.gobj())) != "GtkModelButton" ||
        !widget.is_drawable()) {
      return;
    }
    gchar* label = nullptr;
    g_object_get(widget.gobj(), "text", &label, nullptr);
    if (label != nullptr && text == label) {
      found = &widget;
    }
    g_free(label);
  });
  return found;
}

Gtk::PopoverMenu* open_menu(Gtk::Widget& view) {
  Gtk::PopoverMenu* open = nullptr;
  each_descendant(view, [&](Gtk::Widget& widget) {
    if (auto* menu = dynamic_cast<Gtk::PopoverMenu*>(&widget);
        menu != nullptr && menu->is_visible()) {
      open = menu;
    }
  });
  return open;
}

// The small view: GTK's own items (its Undo and Redo stay off: its history is), and the memo's
// undo; the large view: the platform memo's six.
TEST_P(MemoSelection, TheContextMenuUndoesTyping) {
  set("ab");
  press(GDK_KEY_End, kControl);
  type("cd");
  click_memo(middle(), Button::kRight);
  ASSERT_TRUE(run_until([this] { return open_menu(form->Memo1->view()) != nullptr; }));
  const std::vector<std::string> items =
      GetParam() == TMemo::ViewKind::kSmall
          ? std::vector<std::string>{"Cut",  "Copy", "Paste",      "Delete",
                                     "Undo", "Redo", "Select All", "Отменить"}
          : std::vector<std::string>{"Отменить", "Вырезать", "Копировать",
                                     "Вставить", "Удалить",  "Выделить все"};
  EXPECT_EQ(menu_items(form->Memo1->view()), items);
  Gtk::Widget* undo = menu_item(form->Memo1->view(), "Отменить");
  ASSERT_NE(undo, nullptr);
  EXPECT_TRUE(undo->is_sensitive());
  undo->activate();
  ASSERT_TRUE(run_until([this] { return bytes() == "ab"; }));
}

INSTANTIATE_TEST_SUITE_P(Views, MemoSelection,
                         ::testing::Values(TMemo::ViewKind::kSmall, TMemo::ViewKind::kLarge),
                         view_name);

}  // namespace
}  // namespace filemap::app::testing
