// A map shows its text in the memo in the frames that follow: the memo's first row is drawn in
// the text's colour, map after map, whatever the height of the text before, and whether the
// button was pressed by the pointer or by a screen reader's action.

#include <gtkmm/widget.h>

#include <string>

#include "form_harness.h"
#include "tests/support/x_input.h"
#include "window_picture.h"

namespace filemap::app::testing {
namespace {

using MapDrawing = FormTest;

// How many of the points along the memo's first row are drawn darker than the memo's background
// there: the letters of its first line.
int dark_points_on_the_first_row(Gtk::Window& form, Gtk::Widget& memo) {
  const auto picture = WindowPicture::take(form);
  if (!picture) {
    return 0;
  }
  const graphene_point_t corner{0, 0};
  graphene_point_t in_form;
  if (!gtk_widget_compute_point(memo.gobj(), GTK_WIDGET(form.gobj()), &corner, &in_form)) {
    return 0;
  }
  const auto left = static_cast<int>(in_form.x);
  const auto top = static_cast<int>(in_form.y);
  // The first row's far end, past its short line.
  const Pixel background = picture->at(left + memo.get_width() - 30, top + 8);
  int dark = 0;
  for (int row = top + 2; row < top + 14; ++row) {
    for (int column = left + 4; column < left + 120; ++column) {
      const Pixel pixel = picture->at(column, row);
      if (pixel.red + pixel.green + pixel.blue + 150 <
          background.red + background.green + background.blue) {
        ++dark;
      }
    }
  }
  return dark;
}

TEST_F(MapDrawing, EveryMapIsDrawn) {
  ASSERT_TRUE(focus_window(*form));
  // Texts of many heights, each in GTK's text view: a map from one to the next changes the
  // height of the memo's text.
  for (int map = 0; map < 6; ++map) {
    SCOPED_TRACE("map " + std::to_string(map));
    std::string text;
    for (int i = 0; i < 20 + 900 * map; ++i) {
      text += "MAP " + std::to_string(map) + " WWWWWWWW, line " + std::to_string(i) + "\n";
    }
    const std::string path = folder.write("map" + std::to_string(map) + ".txt", text);
    open(path);
    click(*form->Button3);
    // By the pointer, or as a screen reader's action presses it: outside of GTK's frame.
    if (map % 2 == 0) {
      click_at(*form, *form->Button4, {10, 10});
    } else {
      click(*form->Button4);
    }
    ASSERT_TRUE(run_until([&] { return memo_text() == text; }));
    ASSERT_EQ(form->Memo1->view_kind(), TMemo::ViewKind::kSmall);
    ASSERT_TRUE(settle_frames());
    EXPECT_GT(dark_points_on_the_first_row(*form, *form->Memo1), 20);
  }
}

// The first thing done in a window just shown, before it has laid its memo out: the text still
// shows once it is drawn.
TEST_F(MapDrawing, AMapBeforeTheFirstFrameIsDrawn) {
  const std::string text = "First line of the text, WWWWWWWW\nSecond line\n";
  const std::string path = folder.write("first.txt", text);
  const auto shown = TForm1::create();
  shown->present();
  ASSERT_TRUE(run_until([&] { return shown->get_mapped(); }));
  shown->Edit1->set_text(path);
  click(*shown->Button2);
  click(*shown->Button3);
  click(*shown->Button4);
  ASSERT_TRUE(settle_frames());
  EXPECT_GT(dark_points_on_the_first_row(*shown, *shown->Memo1), 20);
  close_all(shown->mapped_file);
}

}  // namespace
}  // namespace filemap::app::testing
