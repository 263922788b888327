// Memo1's selection and clipboard: by keys, clicks and drags; copy, cut and paste by both key
// sets; the X11 primary selection pasted by the middle button; the context menu, by the mouse and
// the keyboard.

#include <gtkmm/popovermenu.h>

#include <algorithm>
#include <chrono>
#include <functional>

#include "memo_behaviour.h"
#include "tests/support/x_selection.h"

namespace filemap::app::testing {
namespace {

using MemoSelection = MemoBehaviour;

// The caret may stand at either end, so tests that don't care which way a selection was made
// compare its begin and end. std::minmax gives references into the parameter; the return type
// copies the two values before it goes.
std::pair<std::size_t, std::size_t> ordered(memo::Selection selection) {
  return std::minmax(selection.anchor, selection.caret);
}

TEST_P(MemoSelection, ShiftKeysSelectAndTypingReplacesTheSelection) {
  set("one two\r\nthree");
  // The anchor stays at 0 and the caret goes to 3, so the typed "1" replaces "one". The caret is
  // then at 1, and Ctrl+Shift+End takes the rest, the line break included, which "X" replaces.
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
  // 5 bytes of "first", the line break and 6 of "second" make 12.
  EXPECT_EQ(ordered(selection()), std::make_pair(std::size_t{0}, std::size_t{12}));
  type("z");
  EXPECT_EQ(bytes(), "z");
}

TEST_P(MemoSelection, ClicksPlaceTheCaretAndShiftClickSelects) {
  set("alpha beta\nsecond line");
  click_memo(first_line_end());
  // "alpha beta" is 10 bytes: a click at the line's end puts the caret before the line break, not
  // after it.
  EXPECT_EQ(selection(), (memo::Selection{10, 10}));
  click_memo(first_line_start());
  EXPECT_EQ(selection(), (memo::Selection{0, 0}));
  // Relies on the click before it: that one left the anchor at 0, and the Shift+click moves the
  // caret alone.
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
  // The 5 bytes of "alpha"; the space after the word stays out.
  EXPECT_EQ(ordered(selection()), std::make_pair(std::size_t{0}, std::size_t{5}));
}

TEST_P(MemoSelection, DoubleClickSelectsLettersWithoutThePunctuationAround) {
  set("«слово» and more");
  // 15 pixels in, the click is past the opening quote mark and on the word itself.
  click_memo({first_line_start().x + 15, first_line_start().y}, Button::kLeft, 2);
  // Offsets count bytes of UTF-8: the quote mark takes 0 to 2, and five Cyrillic letters of 2
  // bytes each end at 12.
  EXPECT_EQ(ordered(selection()), std::make_pair(std::size_t{2}, std::size_t{12}));
}

TEST_P(MemoSelection, DoubleClickBetweenWordsSelectsTheSpaceBetweenThem) {
  set("ab" + std::string(30, ' ') + "cd\nef");
  // The run of 30 spaces is wide enough for a click 40 pixels in to fall between the words,
  // whatever the exact width of "ab".
  click_memo({first_line_start().x + 40, first_line_start().y}, Button::kLeft, 2);
  EXPECT_EQ(ordered(selection()), std::make_pair(std::size_t{2}, std::size_t{32}));
}

TEST_P(MemoSelection, TripleClickSelectsALine) {
  set("alpha beta\nsecond line");
  click_memo(first_line_end(), Button::kLeft, 3);
  const auto [begin, end] = ordered(selection());
  EXPECT_EQ(begin, 0U);
  // The selection may end before the line break, at 10, or take it in, at 11: either counts as the
  // line.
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
    // From the end at 5 the caret goes back to 3, which leaves "cd" selected with the caret at its
    // left.
    press(GDK_KEY_Left, kShift, 2);
    press({c.copy});
    EXPECT_EQ(bytes(), c.cuts ? "ab " : "ab cd");
    press(GDK_KEY_Home, kControl);
    // Taken after the copy or cut, so that the wait below ends on the paste and not on the cut.
    // The clipboard is read asynchronously, so the text need not have changed when the key press
    // returns.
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
  // The drag of keys above made "def" the primary selection. The paste goes to the click at 0 and
  // leaves the selected "def" in the text, hence "defabc def".
  click_memo(first_line_start(), Button::kMiddle);
  ASSERT_TRUE(run_until([&] { return bytes() != "abc def"; }));
  EXPECT_EQ(bytes(), "defabc def");
}

// Another program gets the file's text as UTF-8, from the clipboard after a copy and from the
// primary selection while it is selected.
TEST_P(MemoSelection, AnotherProgramPastesTheCopyAndTheSelectionAsUtf8) {
  struct Shown {
    const char* name;
    std::string file;
    std::string utf8;
  };
  // The first file's bytes are not valid UTF-8, so a copy of them as they stand would fail here.
  // Its control byte 1 and both files' CR LF must come through unchanged.
  const Shown files[] = {
      {"windows-1251", "\xF1\xEB\xEE\xE2\xEE\r\nword\x01", "слово\r\nword\x01"},
      {"UTF-8", "слово\r\nword", "слово\r\nword"},
  };
  for (const Shown& file : files) {
    SCOPED_TRACE(file.name);
    show(file.file);
    press(GDK_KEY_a, kControl);
    press(GDK_KEY_c, kControl);
    EXPECT_EQ(filemap::testing::read_x_selection("clipboard"), file.utf8);
    // Copying leaves the text selected, so the primary selection still offers it.
    EXPECT_EQ(filemap::testing::read_x_selection("primary"), file.utf8);
  }
}

// Every widget below `widget`, its popovers included.
void each_descendant(Gtk::Widget& widget, const std::function<void(Gtk::Widget&)>& visit) {
  // Parents are visited before their children, and the next sibling is read only after the visit,
  // so `visit` must not remove the widget it is given.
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
    // GtkModelButton is private to GTK and has no gtkmm class to cast to, so it is told by its
    // type's name. Only drawable ones count, which leaves out the items of a menu that is not on
    // show.
    if (std::string(G_OBJECT_TYPE_NAME(widget.gobj())) != "GtkModelButton" ||
        !widget.is_drawable()) {
      return;
    }
    gchar* text = nullptr;
    // g_object_get hands over a copy of the string, which is freed here. It may be null, from
    // which a std::string must not be built.
    g_object_get(widget.gobj(), "text", &text, nullptr);
    items.emplace_back(text != nullptr ? text : "");
    g_free(text);
  });
  return items;
}

// Null when no item on show has this text. The walk doesn't stop at a match, so the last of
// several would be returned.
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

// Null when no menu is visible; the tests wait on this both for a menu to open and for it to
// close.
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

// The platform memo's six items, in its order, in both views.
const std::vector<std::string> kMenuItems{"Отменить", "Вырезать", "Копировать",
                                          "Вставить", "Удалить",  "Выделить все"};

class MemoMenu : public MemoBehaviour {
 protected:
  // Opens the memo's context menu by a right click on the text.
  // A menu closed just before may still hold X's pointer grab for a moment, and takes a click
  // made then: the click is made again, a few times at most.
  [[nodiscard]] ::testing::AssertionResult right_click() {
    for (int attempt = 0; attempt < 3; ++attempt) {
      click_memo(middle(), Button::kRight);
      if (run_until([this] { return open_menu(form->Memo1->view()) != nullptr; },
                    std::chrono::seconds(2))) {
        return ::testing::AssertionSuccess();
      }
    }
    return ::testing::AssertionFailure() << "no menu opened";
  }
  // Which of the open menu's items are enabled, by their text.
  [[nodiscard]] std::vector<std::string> enabled_items() const {
    // An item that is not found is left out just like a disabled one, so a test that needs all six
    // to be present compares menu_items with kMenuItems.
    std::vector<std::string> enabled;
    for (const std::string& item : kMenuItems) {
      Gtk::Widget* widget = menu_item(form->Memo1->view(), item);
      if (widget != nullptr && widget->is_sensitive()) {
        enabled.push_back(item);
      }
    }
    return enabled;
  }
  void close_menu() {
    press(GDK_KEY_Escape);
    ASSERT_TRUE(run_until([this] { return open_menu(form->Memo1->view()) == nullptr; }));
  }
  // Activates the item directly, without the pointer, once it is known to be enabled. It waits
  // only for the menu to close: callers wait for the command's effect on the text themselves.
  void choose(const std::string& item) {
    Gtk::Widget* widget = menu_item(form->Memo1->view(), item);
    ASSERT_NE(widget, nullptr) << item;
    ASSERT_TRUE(widget->is_sensitive()) << item;
    widget->activate();
    ASSERT_TRUE(run_until([this] { return open_menu(form->Memo1->view()) == nullptr; }));
  }
  void empty_clipboard() const {
    form->Memo1->view().get_clipboard()->set_content({});
    flush_events();
  }
};

TEST_P(MemoMenu, TheContextMenuUndoesTyping) {
  set("ab");
  press(GDK_KEY_End, kControl);
  type("cd");
  ASSERT_TRUE(right_click());
  EXPECT_EQ(menu_items(form->Memo1->view()), kMenuItems);
  choose("Отменить");
  ASSERT_TRUE(run_until([this] { return bytes() == "ab"; }));
}

struct MenuState {
  const char* name;
  std::vector<Key> keys;  // from the state before
  std::vector<std::string> enabled;
};

// Each item is enabled only when it applies.
TEST_P(MemoMenu, EachItemIsEnabledOnlyWhenItApplies) {
  // The states form a chain, so their order matters. "x" makes "abx", two Shift+Left select "bx",
  // and the copy fills the clipboard, which keeps "Вставить" enabled from there on. Ctrl+Z at the
  // end takes back the "x", and nothing is left to undo.
  const MenuState states[] = {
      {"a text just set, the clipboard empty", {}, {"Выделить все"}},
      {"typed", {{GDK_KEY_x}}, {"Отменить", "Выделить все"}},
      {"part selected",
       {{GDK_KEY_Left, kShift}, {GDK_KEY_Left, kShift}},
       {"Отменить", "Вырезать", "Копировать", "Удалить", "Выделить все"}},
      {"copied",
       {{GDK_KEY_c, kControl}},
       {"Отменить", "Вырезать", "Копировать", "Вставить", "Удалить", "Выделить все"}},
      {"all selected",
       {{GDK_KEY_a, kControl}},
       {"Отменить", "Вырезать", "Копировать", "Вставить", "Удалить"}},
      {"selection gone", {{GDK_KEY_Home, kControl}}, {"Отменить", "Вставить", "Выделить все"}},
      {"undone to the text set", {{GDK_KEY_z, kControl}}, {"Вставить", "Выделить все"}},
  };
  set("ab");
  press(GDK_KEY_End, kControl);
  // The clipboard outlives a test: text left in it would enable "Вставить" in the first states.
  empty_clipboard();
  for (const MenuState& state : states) {
    SCOPED_TRACE(state.name);
    press(state.keys);
    ASSERT_TRUE(right_click());
    EXPECT_EQ(enabled_items(), state.enabled);
    close_menu();
  }
  set("");
  ASSERT_TRUE(right_click());
  // The clipboard still holds the "bx" copied above, so pasting is the one thing that applies.
  EXPECT_EQ(enabled_items(), std::vector<std::string>{"Вставить"}) << "an empty text";
}

struct MenuCommand {
  const char* item;
  const char* bytes;  // after it, "cd" selected in "ab cd" before
  // After pasting at the text's start what the clipboard then holds.
  const char* pasted;
};

TEST_P(MemoMenu, ItemsEditTheText) {
  // The clipboard starts with "xy". Cutting and copying replace it with "cd", while "Удалить"
  // leaves it alone, so the paste after it gives "xyab ".
  const MenuCommand commands[] = {
      {"Вырезать", "ab ", "cdab "},
      {"Копировать", "ab cd", "cdab cd"},
      {"Вставить", "ab xy", "xyab xy"},
      {"Удалить", "ab ", "xyab "},
  };
  for (const MenuCommand& command : commands) {
    SCOPED_TRACE(command.item);
    // Filled again on each pass, since the commands before may have replaced it.
    form->Memo1->view().get_clipboard()->set_text("xy");
    set("ab cd");
    press(GDK_KEY_End, kControl);
    press(GDK_KEY_Left, kShift, 2);
    ASSERT_TRUE(right_click());
    choose(command.item);
    // After "Копировать" this holds at once, as the text doesn't change; what was copied shows
    // only in the paste below.
    ASSERT_TRUE(run_until([&] { return bytes() == command.bytes; })) << bytes();
    press(GDK_KEY_Home, kControl);
    press(GDK_KEY_v, kControl);
    ASSERT_TRUE(run_until([&] { return bytes() == command.pasted; })) << bytes();
    // Each command is one step of its own.
    press(GDK_KEY_z, kControl);
    // The first undo takes back the paste, the second the menu's command. After "Копировать" the
    // second finds nothing to undo, and the text is "ab cd" already.
    press(GDK_KEY_z, kControl);
    EXPECT_EQ(bytes(), "ab cd");
  }
  press(GDK_KEY_Home, kControl);
  ASSERT_TRUE(right_click());
  choose("Выделить все");
  EXPECT_EQ(ordered(selection()), std::make_pair(std::size_t{0}, std::size_t{5}));
}

// A middle click that finds nothing to paste leaves no place behind: a paste after it puts the
// clipboard's text in place of the selection, by each road.
TEST_P(MemoMenu, APasteAfterAMiddleClickThatPastedNothingReplacesTheSelection) {
  const std::function<void()> pastes[] = {
      [this] { press(GDK_KEY_v, kControl); },
      [this] { press(GDK_KEY_Insert, kShift); },
      [this] {
        ASSERT_TRUE(right_click());
        choose("Вставить");
      },
  };
  for (std::size_t road = 0; road < std::size(pastes); ++road) {
    SCOPED_TRACE(road);
    set("abc def");
    form->Memo1->view().get_clipboard()->set_text("X");
    form->Memo1->view().get_primary_clipboard()->set_text("");
    flush_events();
    click_memo(first_line_start(), Button::kMiddle);
    flush_events();
    ASSERT_EQ(bytes(), "abc def");
    press(GDK_KEY_End, kControl);
    press(GDK_KEY_Left, kShift, 3);
    pastes[road]();
    // Waits for any change, not for the right one, so that a paste at the wrong place, such as
    // "Xabc def" at the click, is reported with its text below.
    ASSERT_TRUE(run_until([&] { return bytes() != "abc def"; }));
    EXPECT_EQ(bytes(), "abc X");
  }
}

TEST_P(MemoMenu, TheMenuKeysOpenTheMenuAtTheCaret) {
  set("ab cd");
  for (const Key key : {Key{GDK_KEY_Menu}, Key{GDK_KEY_F10, kShift}}) {
    SCOPED_TRACE(key.keysym);
    press({key});
    ASSERT_TRUE(run_until([this] { return open_menu(form->Memo1->view()) != nullptr; }));
    EXPECT_EQ(menu_items(form->Memo1->view()), kMenuItems);
    // The menu must be gone before the second key, or the wait for an open menu would be met by
    // the first one.
    close_menu();
  }
  // Neither key may leave anything in the text.
  EXPECT_EQ(bytes(), "ab cd");
}

INSTANTIATE_TEST_SUITE_P(Views, MemoMenu,
                         ::testing::Values(TMemo::ViewKind::kSmall, TMemo::ViewKind::kLarge),
                         view_name);

// MemoSelection is only an alias of the fixture, but the test macros name the suite by the word
// they are given, so it needs an instantiation under that name.
INSTANTIATE_TEST_SUITE_P(Views, MemoSelection,
                         ::testing::Values(TMemo::ViewKind::kSmall, TMemo::ViewKind::kLarge),
                         view_name);

}  // namespace
}  // namespace filemap::app::testing
