// The memo's scroll bar at its ends, dragged by the pointer: the thumb at the top shows the first
// line at the top, at the bottom the last line at the bottom, also after the view went up through
// lines far taller for their bytes than the rest, which the large view's estimate of the text's
// height knows nothing of. Checked where a user sees it: a click on the first or the last row and
// a letter typed there.

#include <gdk/gdkkeysyms.h>
#include <gtkmm/scrollbar.h>

#include <string>

#include "memo_behaviour.h"

namespace filemap::app::testing {
namespace {

class MemoScrollEnds : public MemoBehaviour {
 protected:
  void drag_thumb(double share) {
    ASSERT_TRUE(filemap::testing::drag_thumb(*form, *form->Memo1->get_vscrollbar(), share));
    flush_events();
  }
};

TEST_P(MemoScrollEnds, TheThumbAtAnEndShowsThatEnd) {
  // Words of narrow letters, many bytes a row, around empty lines; a wide first letter, so that
  // a click at the row's start lands before it.
  const auto words = [](int count) {
    std::string line;
    for (int i = 0; i < count; ++i) {
      line += "iiiiiii ";
    }
    return line + "\n";
  };
  std::string text = "W";
  for (int i = 0; i < 20; ++i) {
    text += words(40);
  }
  text += std::string(1500, '\n');
  for (int i = 0; i < 50; ++i) {
    text += words(1000);
  }
  text += "the last line";
  set(text);
  ASSERT_TRUE(scrollable());

  drag_thumb(0.03);
  ASSERT_GT(scroll()->get_value(), 0);
  press(GDK_KEY_Page_Up, kNoModifier, 20);
  drag_thumb(-0.2);
  EXPECT_EQ(scroll()->get_value(), 0);
  click_memo(first_line_start());
  type("X");
  EXPECT_TRUE(bytes() == "X" + text) << "the first row is not the text's first";

  drag_thumb(1.2);
  EXPECT_EQ(scroll()->get_value(), scroll()->get_upper() - scroll()->get_page_size());
  click_memo({first_line_end().x, form->Memo1->get_height() - 6.0});
  type("Y");
  EXPECT_TRUE(bytes() == "X" + text + "Y") << "the last row is not the text's last";
}

INSTANTIATE_TEST_SUITE_P(Views, MemoScrollEnds,
                         ::testing::Values(TMemo::ViewKind::kSmall, TMemo::ViewKind::kLarge),
                         view_name);

}  // namespace
}  // namespace filemap::app::testing
