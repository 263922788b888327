// At a larger text scale the form's client area scrolls: Tab into the memo brings the memo's
// caret into sight, not the memo's far edge, for both of the memo's views.

#include <gdk/gdkkeysyms.h>
#include <gdkmm/frameclock.h>
#include <gtkmm/scrolledwindow.h>

#include <cmath>
#include <ostream>
#include <string>

#include "memo_behaviour.h"
#include "x_settings.h"

namespace filemap::app::testing {
namespace {

struct Box {
  double left, top, right, bottom;
};

std::ostream& operator<<(std::ostream& out, const Box& box) {
  return out << box.left << ", " << box.top << " .. " << box.right << ", " << box.bottom;
}

class ClientAreaFocus : public MemoBehaviour {
 protected:
  void SetUp() override {
    MemoBehaviour::SetUp();
    ASSERT_TRUE(desktop_.set_text_scale(1.5));
    ASSERT_TRUE(run_until([this] {
      const TextHeight height = form->scaling.applied();
      return height.drawn * 2 == height.designed * 3;
    }));
    settle();
  }

  Gtk::ScrolledWindow& area() { return dynamic_cast<Gtk::ScrolledWindow&>(*form->get_child()); }

  // The caret's rectangle in the client area's own pixels, where (0, 0) is its visible corner.
  [[nodiscard]] std::optional<Box> caret_in_area() {
    const auto caret = form->Memo1->caret_rectangle();
    if (!caret) {
      return std::nullopt;
    }
    const graphene_point_t in_memo{static_cast<float>(caret->get_x()),
                                   static_cast<float>(caret->get_y())};
    graphene_point_t in_area;
    if (!gtk_widget_compute_point(GTK_WIDGET(form->Memo1->gobj()), GTK_WIDGET(area().gobj()),
                                  &in_memo, &in_area)) {
      return std::nullopt;
    }
    const double left = in_area.x;
    const double top = in_area.y;
    return Box{.left = left,
               .top = top,
               .right = left + caret->get_width(),
               .bottom = top + caret->get_height()};
  }
  [[nodiscard]] bool caret_in_sight() {
    const auto caret = caret_in_area();
    return caret && caret->left >= 0 && caret->top >= 0 && caret->right <= area().get_width() &&
           caret->bottom <= area().get_height();
  }

  // A number of frames drawn: whatever GTK scrolls after a focus change (it animates the
  // scrolling) has ended by then.
  void settle(int frames = 30) {
    for (int i = 0; i < frames; ++i) {
      const gint64 frame = form->get_frame_clock()->get_frame_counter();
      form->queue_draw();
      run_until([&] { return form->get_frame_clock()->get_frame_counter() > frame; });
    }
    flush_events();
  }

  XSettingsManager desktop_;
};

TEST_P(ClientAreaFocus, TabIntoTheMemoBringsItsCaretIntoSight) {
  std::string text;
  for (int i = 0; i < 300; ++i) {
    text += "line " + std::to_string(i) + "\n";
  }
  show(text);
  struct Case {
    const char* name;
    Key in_memo;  // where the caret is put before the focus leaves the memo
  };
  for (const Case& c : {Case{"caret at the start", {GDK_KEY_Home, kControl}},
                        Case{"caret at the end", {GDK_KEY_End, kControl}},
                        Case{"caret at the start again", {GDK_KEY_Home, kControl}}}) {
    SCOPED_TRACE(c.name);
    form->Memo1->view().grab_focus();
    press({c.in_memo});
    form->Edit1->grab_focus();
    settle();
    // Edit1, Button1, Button2, Memo1.
    press(GDK_KEY_Tab, kNoModifier, 3);
    ASSERT_TRUE(form->Memo1->view().has_focus());
    settle();
    EXPECT_TRUE(caret_in_sight()) << "caret at " << caret_in_area().value_or(Box{})
                                  << " in a client area of " << area().get_width() << " x "
                                  << area().get_height() << " scrolled to "
                                  << area().get_vadjustment()->get_value();
  }
}

INSTANTIATE_TEST_SUITE_P(Views, ClientAreaFocus,
                         ::testing::Values(TMemo::ViewKind::kSmall, TMemo::ViewKind::kLarge),
                         view_name);

}  // namespace
}  // namespace filemap::app::testing
