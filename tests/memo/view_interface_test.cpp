// The view's side of the memo's interface: a text set anew shows from its start, a change of the
// same length (a case conversion) keeps the caret, the selection and the scroll position, and a
// change of font wraps again with the top line kept.

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/memo/memo_window.h"
#include "tests/support/style_sheet.h"
#include "tests/support/x_input.h"

namespace filemap::memo::testing {
namespace {

using text::Encoding;

std::string numbered_lines(int count) {
  std::string lines;
  for (int i = 0; i < count; ++i) {
    lines += std::to_string(i);
    lines += " \xF1\xF2\xF0\xEE\xEA\xE0 of the text, long enough to wrap once or twice here\r\n";
  }
  return lines;
}

TEST(ViewInterface, AChangeOfTheSameLengthKeepsCaretSelectionAndScroll) {
  const std::string lines = numbered_lines(3000);
  MemoWindow memo(Encoding::kWindows1251, lines);
  const Glib::RefPtr<Gtk::Adjustment> bar = memo.vadjustment();
  bar->set_value(bar->get_upper() / 2);
  settle_frames();
  const editing::Anchor before = memo.text().scroll().anchor();
  const double value = bar->get_value();
  const Selection selected{before.segment.begin + 2, before.segment.begin + 9};
  memo.view.select(selected);
  settle_frames();
  const auto change = memo.document.to_upper();
  ASSERT_TRUE(change.has_value());
  memo.view.show_changed(*change);
  settle_frames();
  EXPECT_EQ(memo.view.selection(), selected);
  EXPECT_EQ(memo.text().scroll().anchor().segment.begin, before.segment.begin);
  EXPECT_EQ(memo.text().scroll().anchor().offset, before.offset);
  EXPECT_DOUBLE_EQ(bar->get_value(), value);
  // What is typed next lands at the caret in the converted text.
  memo.key(GDK_KEY_Right);
  memo.type("x");
  EXPECT_EQ(memo.bytes().substr(selected.caret, 1), "x");
}

// Asked before it has a size (the window asks for the caret to keep it in sight), the view tells
// nothing rather than search a long line's segments laid out at no width.
TEST(ViewInterface, AViewNotYetGivenItsSizeTellsNoCaret) {
  std::string line;
  while (line.size() < (std::size_t{256} << 10)) {
    line += "words with spaces and no line break at all ";
  }
  document::Document document = document::Document::from_bytes(Encoding::kUtf8, line);
  editing::Editor editor(document);
  LargeView view(document, editor);
  view.show_anew();
  view.select({line.size() / 2, line.size() / 2});
  EXPECT_FALSE(view.caret_rectangle().has_value());

  MemoWindow memo(Encoding::kUtf8, line);
  EXPECT_TRUE(memo.view.caret_rectangle().has_value());
}

TEST(ViewInterface, ATextSetAnewShowsFromItsStart) {
  MemoWindow memo(Encoding::kWindows1251, numbered_lines(2000));
  memo.key(GDK_KEY_End, kControl);
  ASSERT_TRUE(memo.text().scroll().at_end());
  memo.document = document::Document::from_bytes(Encoding::kUtf8, "new\ntext");
  memo.view.show_anew();
  settle_frames();
  EXPECT_EQ(memo.view.selection(), (Selection{0, 0}));
  EXPECT_TRUE(memo.text().scroll().at_start());
  EXPECT_EQ(memo.vadjustment()->get_value(), 0);
  memo.type("x");
  EXPECT_EQ(memo.bytes(), "xnew\ntext");
}

TEST(ViewInterface, AFontChangeWrapsAgainKeepingTheTopLine) {
  MemoWindow memo(Encoding::kWindows1251, numbered_lines(2000));
  const Glib::RefPtr<Gtk::Adjustment> bar = memo.vadjustment();
  bar->set_value(bar->get_upper() / 3);
  settle_frames();
  const std::size_t top = memo.text().scroll().anchor().segment.begin;
  const double upper = bar->get_upper();
  const filemap::testing::DisplayStyleSheet larger(memo.widget().get_display(),
                                                   "textview { font-size: 20pt; }",
                                                   GTK_STYLE_PROVIDER_PRIORITY_USER);
  settle_frames();
  EXPECT_EQ(memo.text().scroll().anchor().segment.begin, top);
  EXPECT_EQ(memo.text().scroll().anchor().offset, 0);
  EXPECT_GT(bar->get_upper(), 1.5 * upper);
}

}  // namespace
}  // namespace filemap::memo::testing
