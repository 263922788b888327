// The caret as the large view draws it, read from the rendered window: shown where the focus
// is, hidden where it is not, blinking as the desktop's settings say and then still.

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtkmm/settings.h>

#include <optional>

#include "tests/app/window_picture.h"
#include "tests/memo/memo_window.h"
#include "tests/support/main_loop.h"
#include "tests/support/x_input.h"

namespace filemap::memo::testing {
namespace {

using app::testing::Pixel;
using app::testing::WindowPicture;
using text::Encoding;

// The blink settings a test sets, given back to the process after it.
class CaretTest : public ::testing::Test {
 protected:
  void SetUp() override {
    blink_ = settings_->property_gtk_cursor_blink().get_value();
    time_ = settings_->property_gtk_cursor_blink_time().get_value();
    timeout_ = settings_->property_gtk_cursor_blink_timeout().get_value();
  }
  void TearDown() override {
    settings_->property_gtk_cursor_blink() = blink_;
    settings_->property_gtk_cursor_blink_time() = time_;
    settings_->property_gtk_cursor_blink_timeout() = timeout_;
  }

  // Whether the caret, at the start of the first row, is drawn: the text's colour there
  // rather than the background's, which the empty right of the row shows.
  [[nodiscard]] static std::optional<bool> caret_drawn(MemoWindow& memo) {
    const auto picture = WindowPicture::take(memo.window);
    if (!picture) {
      return std::nullopt;
    }
    int width = 0;
    int row = 0;
    memo.widget().create_pango_layout("X")->get_pixel_size(width, row);
    const Pixel caret = picture->at(large::kSideMargin, row / 2);
    const Pixel background = picture->at(memo.widget().get_width() - 30, row / 2);
    return caret.red != background.red || caret.green != background.green ||
           caret.blue != background.blue;
  }

  Glib::RefPtr<Gtk::Settings> settings_ = Gtk::Settings::get_default();

 private:
  bool blink_ = true;
  int time_ = 0;
  int timeout_ = 0;
};

TEST_F(CaretTest, IsDrawnOnlyWhileTheViewHasTheFocus) {
  settings_->property_gtk_cursor_blink() = false;
  MemoWindow memo(Encoding::kUtf8, " ");
  memo.key(GDK_KEY_Home, kControl);
  EXPECT_EQ(caret_drawn(memo), true);

  Gtk::Window other;
  other.set_default_size(100, 100);
  other.present();
  ASSERT_TRUE(filemap::testing::run_until([&other] { return other.get_mapped(); }));
  ASSERT_TRUE(focus_window(other));
  settle_frames();
  EXPECT_EQ(caret_drawn(memo), false);

  ASSERT_TRUE(focus_window(memo.window));
  settle_frames();
  EXPECT_EQ(caret_drawn(memo), true);
}

TEST_F(CaretTest, BlinksThenStaysAfterTheBlinkTimeout) {
  settings_->property_gtk_cursor_blink() = true;
  settings_->property_gtk_cursor_blink_time() = 300;
  settings_->property_gtk_cursor_blink_timeout() = 1;
  MemoWindow memo(Encoding::kUtf8, " ");
  memo.key(GDK_KEY_Home, kControl);
  EXPECT_TRUE(filemap::testing::run_until([&] { return caret_drawn(memo) == false; }))
      << "the caret never blinked off";
  EXPECT_TRUE(filemap::testing::run_until([&] { return caret_drawn(memo) == true; }))
      << "the caret never blinked on again";
  // Past the timeout it stops blinking, and shows for good.
  EXPECT_TRUE(filemap::testing::run_until([&] { return !memo.text().blinking(); }))
      << "still blinking";
  EXPECT_EQ(caret_drawn(memo), true);
}

}  // namespace
}  // namespace filemap::memo::testing
