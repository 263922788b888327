// The large view in its scrolled window: the bar's ends show the first and the last line
// exactly, the keyboard keeps the caret in view, a resize keeps the top line at the top.

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtkmm/scrollbar.h>

#include <string>

#include "tests/memo/memo_window.h"
#include "tests/support/main_loop.h"
#include "tests/support/x_input.h"

namespace filemap::memo::testing {
namespace {

using text::Encoding;

void drag_thumb(MemoWindow& memo, double share) {
  ASSERT_TRUE(filemap::testing::drag_thumb(memo.window, *memo.scrolled.get_vscrollbar(), share));
  settle_frames();
}

std::string numbered_lines(int count, const std::string& filler) {
  std::string lines;
  for (int i = 0; i < count; ++i) {
    lines += std::to_string(i) + filler + "\n";
  }
  return lines;
}

TEST(Scrolling, TheBarsEndsShowTheFirstAndTheLastLine) {
  const std::string lines = numbered_lines(5000, " a line of the text");
  MemoWindow memo(Encoding::kUtf8, lines);
  const Glib::RefPtr<Gtk::Adjustment> bar = memo.vadjustment();
  EXPECT_GT(bar->get_upper(), 10 * bar->get_page_size());
  bar->set_value(bar->get_upper() - bar->get_page_size());
  settle_frames();
  EXPECT_TRUE(memo.text().scroll().at_end());
  // The value is where it was put: the thumb stays at the bottom.
  EXPECT_DOUBLE_EQ(bar->get_value(), bar->get_upper() - bar->get_page_size());
  bar->set_value(bar->get_upper() / 2);
  settle_frames();
  const std::size_t middle = memo.text().scroll().anchor().segment.begin;
  EXPECT_GT(middle, lines.size() / 3);
  EXPECT_LT(middle, 2 * lines.size() / 3);
  bar->set_value(0);
  settle_frames();
  EXPECT_TRUE(memo.text().scroll().at_start());
}

TEST(Scrolling, KeysKeepTheCaretInView) {
  const std::string lines = numbered_lines(5000, " a line");
  MemoWindow memo(Encoding::kWindows1251, lines);
  const Glib::RefPtr<Gtk::Adjustment> bar = memo.vadjustment();
  memo.key(GDK_KEY_End, kControl);
  EXPECT_EQ(memo.view.selection().caret, lines.size());
  EXPECT_TRUE(memo.text().scroll().at_end());
  EXPECT_DOUBLE_EQ(bar->get_value(), bar->get_upper() - bar->get_page_size());
  memo.type("end");
  EXPECT_TRUE(memo.text().scroll().at_end());
  EXPECT_EQ(memo.bytes(), lines + "end");
  memo.key(GDK_KEY_Home, kControl);
  EXPECT_TRUE(memo.text().scroll().at_start());
  EXPECT_EQ(bar->get_value(), 0);
  memo.key(GDK_KEY_Page_Down);
  memo.key(GDK_KEY_Page_Down);
  EXPECT_GT(bar->get_value(), bar->get_page_size());
  const std::size_t caret = memo.view.selection().caret;
  EXPECT_GT(caret, lines.find("\n20 "));
  EXPECT_LT(caret, lines.find("\n60 "));
  memo.key(GDK_KEY_Page_Up);
  memo.key(GDK_KEY_Page_Up);
  EXPECT_LT(memo.view.selection().caret, lines.find("\n10 "));
}

TEST(Scrolling, AResizeRewrapsAndKeepsTheTopLine) {
  const std::string lines =
      numbered_lines(2000, " words that wrap at the width of the memo, twice");
  MemoWindow memo(Encoding::kUtf8, lines, 400, 305);
  const Glib::RefPtr<Gtk::Adjustment> bar = memo.vadjustment();
  bar->set_value(bar->get_upper() / 3);
  settle_frames();
  const std::size_t top = memo.text().scroll().anchor().segment.begin;
  EXPECT_EQ(memo.text().scroll().anchor().offset, 0);
  memo.resize(200, 305);
  EXPECT_EQ(memo.text().scroll().anchor().segment.begin, top);
  EXPECT_EQ(memo.text().scroll().anchor().offset, 0);
  memo.resize(600, 200);
  EXPECT_EQ(memo.text().scroll().anchor().segment.begin, top);
}

TEST(Scrolling, ALongLineWithoutBreaksShowsAndEditsAnywhere) {
  std::string line;
  while (line.size() < 300'000) {
    line += "\xD0\xB6" + std::to_string(line.size());
  }
  MemoWindow memo(Encoding::kUtf8, line);
  memo.key(GDK_KEY_End, kControl);
  memo.type("!");
  EXPECT_EQ(memo.bytes(), line + "!");
  EXPECT_TRUE(memo.text().scroll().at_end());
  const Glib::RefPtr<Gtk::Adjustment> bar = memo.vadjustment();
  bar->set_value(bar->get_upper() / 2);
  settle_frames();
  // The top row drawn: the row its segment starts in runs on from the segment before.
  const std::size_t middle = memo.text().rows_drawn().front().start;
  EXPECT_GT(middle, line.size() / 4);
  click_at(memo.window, memo.widget(), {1, 1});
  memo.type("?");
  EXPECT_EQ(memo.bytes(), line.substr(0, middle) + "?" + line.substr(middle) + "!");
}

// The estimate of a text's height comes from what was laid out: here the first screen and the
// place the thumb is dragged to, lines that wrap many characters a row. Above that place lie
// empty lines, far taller for their bytes: going up through them the view is inside the text long
// after the estimate says it should be at the top. The thumb stands at an end only while the view
// shows that end, so that dragging it there always gets there.
TEST(Scrolling, TheThumbStandsAtAnEndOnlyWhileTheViewShowsThatEnd) {
  const std::string wrapped = std::string(300, 'i') + "\n";
  std::string text;
  for (int i = 0; i < 20; ++i) {
    text += wrapped;
  }
  const std::size_t empty_lines = text.size();
  text += std::string(1500, '\n');
  const std::size_t bulk = text.size();
  for (int i = 0; i < 100; ++i) {
    text += std::string(8000, 'i') + "\n";
  }
  text += "the last line";
  MemoWindow memo(Encoding::kUtf8, text);
  const Glib::RefPtr<Gtk::Adjustment> bar = memo.vadjustment();
  const editing::ScrollModel& view = memo.text().scroll();
  const auto expect_ends_agree = [&](int step) {
    EXPECT_EQ(bar->get_value() <= 0, view.at_start()) << "Page Up " << step;
    EXPECT_EQ(bar->get_value() >= bar->get_upper() - bar->get_page_size(), view.at_end())
        << "Page Up " << step;
  };

  // A little way down the bar: the wrapped lines past the empty ones.
  drag_thumb(memo, 0.03);
  ASSERT_GT(view.anchor().segment.begin, bulk);
  ASSERT_FALSE(view.at_end());
  // Up through the empty lines, far further than the estimate had room for.
  int step = 0;
  for (; step < 100 && view.anchor().segment.begin > empty_lines; ++step) {
    memo.key(GDK_KEY_Page_Up);
    expect_ends_agree(step);
  }
  ASSERT_FALSE(view.at_start());
  drag_thumb(memo, -0.2);
  EXPECT_TRUE(view.at_start()) << "the thumb dragged to the top shows the first line";
  EXPECT_EQ(bar->get_value(), 0);

  drag_thumb(memo, 1.2);
  EXPECT_TRUE(view.at_end()) << "the thumb dragged to the bottom shows the last line";
  EXPECT_DOUBLE_EQ(bar->get_value(), bar->get_upper() - bar->get_page_size());
}

}  // namespace
}  // namespace filemap::memo::testing
