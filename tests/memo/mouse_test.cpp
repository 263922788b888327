// The mouse in the large view, through real pointer events: a click places the caret, Shift+click
// and a drag select, a double click a word, a triple click a line.

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/memo/memo_window.h"
#include "tests/support/main_loop.h"
#include "tests/support/x_input.h"

namespace filemap::memo::testing {
namespace {

using text::Encoding;

// One row of the view's font, in pixels.
int row_height(Gtk::Widget& widget) {
  int width = 0;
  int height = 0;
  widget.create_pango_layout("X")->get_pixel_size(width, height);
  return height;
}

TEST(Mouse, AClickPlacesTheCaretAndShiftClickSelects) {
  MemoWindow memo(Encoding::kUtf8, "hello world\r\nsecond line\r\nthird");
  const int row = row_height(memo.widget());
  click_at(memo.window, memo.widget(), {1, row * 1.5});
  EXPECT_EQ(memo.view.selection(), (Selection{13, 13}));
  // Past a line's end (clear of the overlaid scroll bar): the caret goes before its CRLF.
  click_at(memo.window, memo.widget(), {memo.widget().get_width() - 30.0, row * 0.5});
  EXPECT_EQ(memo.view.selection(), (Selection{11, 11}));
  click_at(memo.window, memo.widget(), {1, row * 2.5}, Button::kLeft, 1, kShift);
  EXPECT_EQ(memo.view.selection(), (Selection{11, 26}));
  memo.type("X");
  EXPECT_EQ(memo.bytes(), "hello worldXthird");
}

TEST(Mouse, DoubleClickSelectsAWordTripleClickALine) {
  MemoWindow memo(Encoding::kWindows1251, "one \xF1\xEB\xEE\xE2\xEE three\nnext");
  const int row = row_height(memo.widget());
  int word_x = 0;
  int unused = 0;
  memo.widget().create_pango_layout("one \xD1\x81")->get_pixel_size(word_x, unused);
  click_at(memo.window, memo.widget(), {2.0 + word_x, row * 0.5}, Button::kLeft, 2);
  EXPECT_EQ(memo.view.selection(), (Selection{4, 9}));
  click_at(memo.window, memo.widget(), {2.0 + word_x, row * 0.5}, Button::kLeft, 3);
  EXPECT_EQ(memo.view.selection(), (Selection{0, 16}));
}

TEST(Mouse, ADragSelectsAndScrollsWhenItLeavesTheView) {
  std::string lines;
  for (int i = 0; i < 200; ++i) {
    lines += "line " + std::to_string(i) + "\n";
  }
  MemoWindow memo(Encoding::kUtf8, lines);
  const int row = row_height(memo.widget());
  drag(memo.window, memo.widget(), {1, row * 0.5}, {20, row * 2.5});
  EXPECT_EQ(memo.view.selection().anchor, 0U);
  EXPECT_GT(memo.view.selection().caret, lines.find("line 2"));
  EXPECT_LT(memo.view.selection().caret, lines.find("line 3"));
  // Held below the view, the drag scrolls on and the selection grows with it.
  drag(memo.window, memo.widget(), {1, row * 0.5}, {1, memo.widget().get_height() + 40.0}, false);
  const double before = memo.vadjustment()->get_value();
  filemap::testing::run_until([&] { return memo.vadjustment()->get_value() > before + 3 * row; });
  release_button(memo.window);
  EXPECT_GT(memo.vadjustment()->get_value(), before + 3 * row);
  const int rows_shown = memo.widget().get_height() / row;
  EXPECT_GT(memo.view.selection().caret, lines.find("line " + std::to_string(rows_shown + 2)));
  EXPECT_EQ(memo.view.selection().anchor, 0U);
}

}  // namespace
}  // namespace filemap::memo::testing
