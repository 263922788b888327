// The memo's scroll bar keeps its thumb through whole new texts and edits made by real clicks
// and keys: GTK processes input at the start of a frame, so a whole new text from a click is laid
// out in that same frame, and the scroll bar must follow it there.

#include <gdk/gdkkeysyms.h>
#include <gtkmm/scrollbar.h>
#include <gtkmm/scrolledwindow.h>

#include <string>

#include "tests/support/widget_tree.h"

#include "form_harness.h"
#include "memo_behaviour.h"
#include "tests/support/logged_warnings.h"
#include "tests/support/x_input.h"
#include "window_picture.h"

namespace filemap::app::testing {
namespace {

// GTK's warnings that it drew a part of a scroll bar (a gizmo) before placing it.
int unallocated_gizmos() {
  int count = 0;
  for (const auto& message : filemap::testing::take_logged_warnings()) {
    if (message.text.find("Trying to snapshot GtkGizmo") != std::string::npos) {
      ++count;
    }
  }
  return count;
}

class MemoScrollBar : public FormTest, public ::testing::WithParamInterface<TMemo::ViewKind> {
 protected:
  void SetUp() override {
    filemap::testing::take_logged_warnings();
    FormTest::SetUp();
    form->Memo1->set_view_choice(TMemo::only(GetParam()));
  }

  // Between the steps the view's background work runs out (GTK's text view lays a long text out
  // while idle, and scrolls to the caret in an animation that starts in the frame after the key)
  // and what it changed is drawn: until two frames in a row leave the scroll position and the
  // text's height as they were.
  void settle() {
    const auto scroll = form->Memo1->get_vadjustment();
    // Bounds a hang: the animation and the layout end within a few dozen frames.
    constexpr int kMostFrames = 600;
    int still = 0;
    for (int frame = 0; frame < kMostFrames && still < 2; ++frame) {
      const double value = scroll->get_value();
      const double upper = scroll->get_upper();
      flush_events();
      ASSERT_TRUE(settle_frames(1));
      still = scroll->get_value() == value && scroll->get_upper() == upper ? still + 1 : 0;
    }
    ASSERT_EQ(still, 2) << "the memo kept scrolling";
  }

  // The window as drawn: the thumb's middle is drawn in another colour than the trough beside it.
  [[nodiscard]] ::testing::AssertionResult thumb_is_drawn() {
    auto* box = static_cast<Gtk::ScrolledWindow*>(form->Memo1);
    Gtk::Widget* slider = filemap::testing::find_by_css_name(*box->get_vscrollbar(), "slider");
    if (slider == nullptr || !slider->get_mapped()) {
      return ::testing::AssertionFailure() << "no thumb shown";
    }
    graphene_rect_t thumb{};
    graphene_rect_t trough{};
    if (gtk_widget_compute_bounds(slider->gobj(), GTK_WIDGET(form->gobj()), &thumb) == FALSE ||
        gtk_widget_compute_bounds(slider->get_parent()->gobj(), GTK_WIDGET(form->gobj()),
                                  &trough) == FALSE) {
      return ::testing::AssertionFailure() << "the thumb is not placed in the window";
    }
    const auto picture = WindowPicture::take(*form);
    if (!picture) {
      return ::testing::AssertionFailure() << "GTK drew nothing";
    }
    const int x = static_cast<int>(thumb.origin.x + thumb.size.width / 2);
    const int thumb_y = static_cast<int>(thumb.origin.y + thumb.size.height / 2);
    // The far end of the trough from the thumb.
    const bool thumb_in_upper_half =
        thumb.origin.y + thumb.size.height / 2 < trough.origin.y + trough.size.height / 2;
    const int trough_y = static_cast<int>(
        thumb_in_upper_half ? trough.origin.y + trough.size.height - 3 : trough.origin.y + 3);
    const Pixel on_thumb = picture->at(x, thumb_y);
    const Pixel on_trough = picture->at(x, trough_y);
    if (on_thumb == on_trough) {
      return ::testing::AssertionFailure()
             << "the thumb's place looks like the trough: rgb(" << on_thumb.red << ", "
             << on_thumb.green << ", " << on_thumb.blue << ")";
    }
    return ::testing::AssertionSuccess();
  }
};

TEST_P(MemoScrollBar, KeepsItsThumbThroughEditsAndWholeNewTexts) {
  // Lines that wrap once in upper case and fit in lower case, so that a case conversion changes
  // the height of every line on screen.
  std::string text;
  for (int i = 0; text.size() < 300'000; ++i) {
    text += "line " + std::to_string(i) + " of the file, with a few words to wrap it\n";
  }
  const std::string path = folder.write("lines.txt", text);
  ASSERT_TRUE(focus_window(*form));
  open(path);
  click(*form->Button3);

  click_at(*form, *form->Button4, {10, 10});
  settle();
  ASSERT_EQ(memo_text(), text);
  ASSERT_EQ(form->Memo1->view_kind(), GetParam());
  click_at(*form, *form->Memo1, {50, 50});
  settle();
  press_key(*form, GDK_KEY_End, kControl);
  settle();
  type_text(*form, "abc");
  settle();
  for (Gtk::Button* conversion : {form->Button5, form->Button7}) {
    click_at(*form, *conversion, {10, 10});
    settle();
    click_at(*form, *form->Button4, {10, 10});
    settle();
    ASSERT_EQ(memo_text(), text);
  }

  EXPECT_EQ(unallocated_gizmos(), 0) << "GTK drew a part of a scroll bar it had not placed";
  EXPECT_TRUE(thumb_is_drawn());
  // Scrolled elsewhere, the thumb is still there.
  click_at(*form, *form->Memo1, {50, 50});
  press_key(*form, GDK_KEY_End, kControl);
  settle();
  EXPECT_TRUE(thumb_is_drawn());
}

INSTANTIATE_TEST_SUITE_P(Views, MemoScrollBar,
                         ::testing::Values(TMemo::ViewKind::kSmall, TMemo::ViewKind::kLarge),
                         view_name);

}  // namespace
}  // namespace filemap::app::testing
