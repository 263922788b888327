// What an input method composes, shown in the large view's text: GTK's own input method composes
// a character by its code after Ctrl+Shift+U, showing "u" and the digits typed until a space
// commits it. The pre-edit pushes the rest of the row on and wraps it; the document holds only
// what is committed.

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/app/window_picture.h"
#include "tests/memo/memo_window.h"
#include "tests/support/x_input.h"

namespace filemap::memo::testing {
namespace {

using app::testing::Pixel;
using app::testing::WindowPicture;
using text::Encoding;

// Whether anything but the background is drawn in the rows [top, bottom) of the window.
bool inked(const WindowPicture& picture, int width, int top, int bottom) {
  const Pixel background = picture.at(width - 2, bottom - 1);
  for (int y = top; y < bottom; ++y) {
    for (int x = 0; x < width - 2; ++x) {
      if (picture.at(x, y) != background) {
        return true;
      }
    }
  }
  return false;
}

TEST(InputMethod, ThePreeditPushesTheRestOfTheRowOnAndWrapsIt) {
  // Words that fill the first row but for a little, then a line of its own.
  MemoWindow probe(Encoding::kUtf8, "");
  const int room = probe.widget().get_width() - 2 * large::kSideMargin;
  std::string row = "ab";
  const auto width_of = [&probe](const std::string& text) {
    int width = 0;
    int height = 0;
    probe.widget().create_pango_layout(text)->get_pixel_size(width, height);
    return width;
  };
  while (width_of(row + " ab") < room - 4) {
    row += " ab";
  }
  int row_height = 0;
  {
    int width = 0;
    probe.widget().create_pango_layout("X")->get_pixel_size(width, row_height);
  }
  const std::string text = row + "\nnext";
  MemoWindow memo(Encoding::kUtf8, text);
  memo.key(GDK_KEY_Right);
  memo.key(GDK_KEY_Right);
  const int caret_x = memo.text().caret_rectangle()->get_x();
  const int width = memo.widget().get_width();
  const auto before = WindowPicture::take(memo.window);
  ASSERT_TRUE(before.has_value());
  // The second row is the next line's.
  ASSERT_TRUE(inked(*before, width, row_height, 2 * row_height));
  ASSERT_FALSE(inked(*before, width, 2 * row_height, 3 * row_height));

  memo.key(GDK_KEY_U, kControl | kShift);
  memo.type("e9");
  settle_frames();
  EXPECT_EQ(memo.bytes(), text) << "a pre-edit is no part of the text";
  const auto composing = WindowPicture::take(memo.window);
  ASSERT_TRUE(composing.has_value());
  EXPECT_TRUE(composing->save_png(std::string(FILEMAP_PICTURES) + "/large-view-preedit.png"));
  // The first row's last word went down, and the next line with it.
  EXPECT_TRUE(inked(*composing, width, 2 * row_height, 3 * row_height));
  // The caret stands at the pre-edit's end, not at its start.
  const auto caret = memo.text().caret_rectangle();
  ASSERT_TRUE(caret.has_value());
  EXPECT_GT(caret->get_x(), caret_x + width_of("ue") - 1);
  EXPECT_EQ(caret->get_y(), 0);

  memo.key(GDK_KEY_space);
  settle_frames();
  EXPECT_EQ(memo.bytes(), "ab\xC3\xA9" + text.substr(2));
  const auto committed = WindowPicture::take(memo.window);
  ASSERT_TRUE(committed.has_value());
  // The caret stands where the committed "abé" ends. Where the font's advances are fractions of
  // a pixel (GTK 4.18 no longer rounds them to whole pixels; GTK 4.8 did), that end lies between
  // two pixels, and the caret on one of them: within one pixel of it (the window's scale is 1).
  int units_wide = 0;
  int units_high = 0;
  probe.widget().create_pango_layout("ab\xC3\xA9")->get_size(units_wide, units_high);
  EXPECT_NEAR(memo.text().caret_rectangle()->get_x(),
              large::kSideMargin + static_cast<double>(units_wide) / PANGO_SCALE, 1.0);
}

}  // namespace
}  // namespace filemap::memo::testing
