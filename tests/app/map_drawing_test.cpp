// A map shows its text in the memo in the frames that follow, and GTK draws every part of the
// memo in each of them: none is left without its place ("Trying to snapshot ... without a current
// allocation"), which GTK skips drawing.

#include <gdkmm/frameclock.h>

#include <string>

#include "form_harness.h"
#include "tests/support/logged_warnings.h"
#include "tests/support/x_input.h"

namespace filemap::app::testing {
namespace {

using MapDrawing = FormTest;

TEST_F(MapDrawing, EveryMapIsDrawnWhole) {
  ASSERT_TRUE(focus_window(*form));
  filemap::testing::take_logged_warnings();
  // Texts of many heights, each in GTK's text view: a map from one to the next changes the
  // height of the memo's text.
  for (int map = 0; map < 16; ++map) {
    std::string text;
    for (int i = 0; i < 20 + 370 * map; ++i) {
      text += "map " + std::to_string(map) + ", line " + std::to_string(i) + "\n";
    }
    const std::string path = folder.write("map" + std::to_string(map) + ".txt", text);
    open(path);
    click(*form->Button3);
    click_at(*form, *form->Button4, {10, 10});
    ASSERT_TRUE(run_until([&] { return memo_text() == text; }));
    ASSERT_EQ(form->Memo1->view_kind(), TMemo::ViewKind::kSmall);
    // The frames that lay the new text out.
    for (int frame = 0; frame < 3; ++frame) {
      const gint64 counter = form->get_frame_clock()->get_frame_counter();
      form->queue_draw();
      ASSERT_TRUE(
          run_until([&] { return form->get_frame_clock()->get_frame_counter() > counter; }));
    }
  }
  flush_events();
  int unplaced = 0;
  for (const auto& message : filemap::testing::take_logged_warnings()) {
    if (message.text.find("Trying to snapshot") != std::string::npos &&
        message.text.find("without a current allocation") != std::string::npos) {
      ++unplaced;
    }
  }
  EXPECT_EQ(unplaced, 0);
}

}  // namespace
}  // namespace filemap::app::testing
