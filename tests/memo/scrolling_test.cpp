// The large view in its scrolled window: the bar's ends show the first and the last line
// exactly, the keyboard keeps the caret in view, a resize keeps the top line at the top.

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/memo/memo_window.h"
#include "tests/memo/x_input.h"
#include "tests/support/main_loop.h"

namespace filemap::memo::testing {
namespace {

using text::Encoding;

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
  click(memo.widget(), 1, 1);
  memo.type("?");
  EXPECT_EQ(memo.bytes(), line.substr(0, middle) + "?" + line.substr(middle) + "!");
}

}  // namespace
}  // namespace filemap::memo::testing
