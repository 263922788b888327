// The form as laid out: every component's outer box to the pixel, captions that fit, the start
// state, the window's size, place and icon, and the scrolling client area.

#include <gtkmm/icontheme.h>
#include <gtkmm/scrollbar.h>
#include <gtkmm/scrolledwindow.h>

#include <string>

#include <gtkmm/adjustment.h>

#include "form_harness.h"
#include "tests/support/x_input.h"

namespace filemap::app::testing {
namespace {

// Equality is exact on all four integers, so one pixel of difference in a place or size fails a
// comparison.
struct Box {
  int left, top, width, height;
  bool operator==(const Box&) const = default;
};

// GoogleTest prints both boxes with this when they differ: GroupBox1's would read "8, 0 385 x 49".
std::ostream& operator<<(std::ostream& out, const Box& box) {
  return out << box.left << ", " << box.top << " " << box.width << " x " << box.height;
}

// The outer box (border included) relative to a container's origin.
Box outer_box(Gtk::Widget& widget, Gtk::Widget& container) {
  graphene_rect_t bounds;
  // Fails when the two widgets share no common ancestor. The box returned then has a negative
  // size, which matches no row of the table, so the comparison fails and shows it.
  if (!gtk_widget_compute_bounds(widget.gobj(), container.gobj(), &bounds)) {
    return {-1, -1, -1, -1};
  }
  // The casts drop fractions: a widget at 8.5 counts as being at 8.
  return {static_cast<int>(bounds.origin.x), static_cast<int>(bounds.origin.y),
          static_cast<int>(bounds.size.width), static_cast<int>(bounds.size.height)};
}

struct Placement {
  const char* name;
  // A function rather than a widget, because the table is built before any form exists; each test
  // passes in its own form.
  Gtk::Widget& (*widget)(TForm1&);
  // Chooses the origin that the box is counted from. Edit1's 8, 16 is inside GroupBox1, which
  // itself stands at 8, 0, so in the client area Edit1 is at 16, 16.
  bool in_group_box;
  Box box;
};

// The form description's table; the memo's box is the scrolled frame it sits in.
const Placement kPlacements[] = {
    {"Label1", [](TForm1& f) -> Gtk::Widget& { return *f.Label1; }, false, {408, 8, 100, 13}},
    {"Label2", [](TForm1& f) -> Gtk::Widget& { return *f.Label2; }, false, {8, 61, 62, 13}},
    {"Label3", [](TForm1& f) -> Gtk::Widget& { return *f.Label3; }, false, {8, 93, 62, 13}},
    {"GroupBox1", [](TForm1& f) -> Gtk::Widget& { return *f.GroupBox1; }, false, {8, 0, 385, 49}},
    {"Edit1", [](TForm1& f) -> Gtk::Widget& { return *f.Edit1; }, true, {8, 16, 281, 21}},
    {"Button1", [](TForm1& f) -> Gtk::Widget& { return *f.Button1; }, true, {296, 16, 75, 21}},
    {"Button2", [](TForm1& f) -> Gtk::Widget& { return *f.Button2; }, false, {264, 56, 129, 25}},
    {"Memo1", [](TForm1& f) -> Gtk::Widget& { return *f.Memo1; }, false, {400, 24, 273, 305}},
    {"Panel1", [](TForm1& f) -> Gtk::Widget& { return *f.Panel1; }, false, {80, 56, 177, 25}},
    {"Panel2", [](TForm1& f) -> Gtk::Widget& { return *f.Panel2; }, false, {80, 88, 177, 25}},
    {"Button3", [](TForm1& f) -> Gtk::Widget& { return *f.Button3; }, false, {264, 88, 129, 25}},
    {"Button4", [](TForm1& f) -> Gtk::Widget& { return *f.Button4; }, false, {8, 128, 377, 25}},
    {"Button5", [](TForm1& f) -> Gtk::Widget& { return *f.Button5; }, false, {8, 160, 377, 25}},
    {"Button6", [](TForm1& f) -> Gtk::Widget& { return *f.Button6; }, false, {8, 224, 377, 25}},
    {"Button7", [](TForm1& f) -> Gtk::Widget& { return *f.Button7; }, false, {8, 192, 377, 25}},
    {"Button8", [](TForm1& f) -> Gtk::Widget& { return *f.Button8; }, false, {16, 304, 369, 25}},
};

class Layout : public FormTest {
 protected:
  // The container that holds the controls directly, reached through GroupBox1; its origin is the
  // one that boxes outside the group box are counted from.
  Gtk::Widget& client() { return *form->GroupBox1->get_parent(); }
  Gtk::ScrolledWindow& client_area() {
    // The cast to a reference throws std::bad_cast if the form's child is some other widget, which
    // ends the test there.
    return dynamic_cast<Gtk::ScrolledWindow&>(*form->get_child());
  }

  // Can be called again after each scroll or resize: boxes are counted from the container and not
  // from the window, so scrolling must not change them. A misplaced control is reported by name
  // and the rest are still checked.
  void expect_designed_places() {
    for (const Placement& placement : kPlacements) {
      Gtk::Widget& parent = placement.in_group_box ? *form->GroupBox1 : client();
      EXPECT_EQ(outer_box(placement.widget(*form), parent), placement.box) << placement.name;
    }
  }

  // The new size is only a request until the window system and GTK's layout have followed it, so
  // this waits for the client area to have exactly that size. False means it never did; callers
  // must assert it, or they would measure the old layout.
  bool resize_to(int width, int height) {
    form->set_default_size(width, height);
    return run_until(
        [&] { return client_area().get_width() == width && client_area().get_height() == height; });
  }
};

TEST_F(Layout, EveryComponentHasItsDesignedPlaceAndSize) {
  expect_designed_places();
}

TEST_F(Layout, TheClientAreaShowsEveryControlWithTheDesignedMargins) {
  // The memo's right edge is at 400 + 273 = 673 and Button8's bottom at 304 + 25 = 329, which
  // leaves 8 pixels at the right and 11 below.
  EXPECT_EQ(client_area().get_width(), 681);
  EXPECT_EQ(client_area().get_height(), 340);
  EXPECT_EQ(form->get_title(), "Form1");
  EXPECT_FALSE(client_area().get_hscrollbar()->get_mapped());
  EXPECT_FALSE(client_area().get_vscrollbar()->get_mapped());
}

TEST_F(Layout, EveryCaptionFitsItsControl) {
  std::vector<Gtk::Widget*> captions{form->Label1, form->Label2, form->Label3};
  for (Gtk::Button* button : {form->Button1, form->Button2, form->Button3, form->Button4,
                              form->Button5, form->Button6, form->Button7, form->Button8}) {
    captions.push_back(button->get_child());
  }
  // The group box's caption is reached by position, as the first child of its inner widget, so a
  // change in how GroupBox1 is built must be followed here.
  captions.push_back(form->GroupBox1->get_child()->get_first_child());
  for (Gtk::Widget* caption : captions) {
    int minimum = 0;
    int natural = 0;
    int baseline = 0;
    // With -1 the height is left open, so the natural width is what the whole caption wants on one
    // line. A width has no baseline, hence one variable for both.
    caption->measure(Gtk::Orientation::HORIZONTAL, -1, minimum, natural, baseline, baseline);
    const auto* label = dynamic_cast<Gtk::Label*>(caption);
    // Stops the test here, since the messages below read the label's text.
    ASSERT_NE(label, nullptr);
    const Box box = outer_box(*caption, *caption->get_parent());
    EXPECT_LE(natural, box.width) << label->get_text();
    EXPECT_GE(box.top, 0) << label->get_text();
    EXPECT_LE(box.top + box.height, caption->get_parent()->get_height()) << label->get_text();
  }
}

TEST_F(Layout, AHandleFitsItsPanel) {
  form->Panel1->set_text("$FFFFFFFF");
  flush_events();
  int minimum = 0;
  int natural = 0;
  int baseline = 0;
  form->Panel1->measure(Gtk::Orientation::HORIZONTAL, -1, minimum, natural, baseline, baseline);
  EXPECT_LE(natural, 177);
  // A longer text must not push the panel wider than its place in the table either.
  EXPECT_EQ(outer_box(*form->Panel1, client()), (Box{80, 56, 177, 25}));
}

TEST_F(Layout, AtStartEverythingIsEmptyNoFileIsOpenAndTheFocusIsInEdit1) {
  EXPECT_EQ(form->Edit1->get_text().raw(), "");
  EXPECT_EQ(form->Panel1->get_text().raw(), "");
  EXPECT_EQ(form->Panel2->get_text().raw(), "");
  EXPECT_EQ(memo_text(), "");
  EXPECT_EQ(form->mapped_file.FileSize, 0u);
  EXPECT_EQ(form->mapped_file.FileHandle, kNullHandle);
  EXPECT_EQ(form->mapped_file.MapHandle, kNullHandle);
  EXPECT_EQ(form->mapped_file.MapView, nullptr);
  Gtk::Widget* focus = form->get_focus();
  ASSERT_NE(focus, nullptr);
  // The focus is held by the text widget inside the entry and not by Edit1 itself, so an ancestor
  // is looked for.
  EXPECT_TRUE(focus->is_ancestor(*form->Edit1));
}

TEST_F(Layout, TheWindowOpensAtItsDesignedPlaceOnX11) {
  const ScreenBox shown = screen_box(*form);
  EXPECT_EQ(shown.x, 252);
  EXPECT_EQ(shown.y, 236);
  EXPECT_EQ(shown.width, 681);
  EXPECT_EQ(shown.height, 340);
}

TEST_F(Layout, AMessageBoxStandsInTheMiddleOfTheScreen) {
  // Pressed with no file open, Button3 brings up a message box.
  click(*form->Button3);
  ASSERT_EQ(message_boxes().size(), 1u);
  Gtk::Window& box = *message_boxes().front();
  // The box has no place on the screen until it is mapped.
  ASSERT_TRUE(run_until([&box] { return box.get_mapped(); }));
  const ScreenBox shown = screen_box(box);
  // The test's screen is 1280 x 1024.
  EXPECT_NEAR(shown.x, (1280 - shown.width) / 2.0, 1);
  // Half pixels are rounded when the box is placed: a height of 201 gives 411.5, and both 411 and
  // 412 pass.
  EXPECT_NEAR(shown.y, (1024 - shown.height) / 2.0, 1);
}

TEST_F(Layout, TheWindowShowsTheProgramsIcon) {
  // The name alone would be kept even if no such icon were installed, so the theme is asked for it
  // as well.
  EXPECT_EQ(form->get_icon_name(), "org.filemap.Filemap");
  EXPECT_TRUE(
      Gtk::IconTheme::get_for_display(form->get_display())->has_icon("org.filemap.Filemap"));
}

TEST_F(Layout, ASmallWindowScrollsToEveryControlAndALargerOneMovesNothing) {
  // Smaller than the controls' 673 x 329 in both directions, so both scroll bars are needed.
  ASSERT_TRUE(resize_to(300, 200));
  EXPECT_TRUE(client_area().get_hscrollbar()->get_mapped());
  EXPECT_TRUE(client_area().get_vscrollbar()->get_mapped());
  const auto vertical = client_area().get_vadjustment();
  const auto horizontal = client_area().get_hadjustment();
  // What the controls cover: the memo's right and Button8's bottom edges.
  EXPECT_EQ(horizontal->get_upper(), 673);
  EXPECT_EQ(vertical->get_upper(), 329);
  // An adjustment's greatest value is its upper bound less one page: with a page of 200 that would
  // be 329 - 200 = 129.
  vertical->set_value(vertical->get_upper() - vertical->get_page_size());
  horizontal->set_value(horizontal->get_upper() - horizontal->get_page_size());
  // Scrolled to the end, the memo's bottom right corner comes into view.
  EXPECT_TRUE(run_until([this] {
    const graphene_point_t corner{673, 329};
    graphene_point_t in_view;
    // The point is carried from the client's coordinates to the scrolled window's, so it moves
    // with the scrolling. The new values take effect at a later layout, which is why this is
    // polled.
    return gtk_widget_compute_point(client().gobj(), GTK_WIDGET(client_area().gobj()), &corner,
                                    &in_view) &&
           in_view.x <= client_area().get_width() && in_view.y <= client_area().get_height();
  }));
  expect_designed_places();

  ASSERT_TRUE(resize_to(1000, 700));
  EXPECT_FALSE(client_area().get_hscrollbar()->get_mapped());
  EXPECT_FALSE(client_area().get_vscrollbar()->get_mapped());
  expect_designed_places();
  // In a window larger than the controls the client stays in the top left corner instead of being
  // centred.
  EXPECT_EQ(outer_box(client(), client_area()).left, 0);
  EXPECT_EQ(outer_box(client(), client_area()).top, 0);
}

}  // namespace
}  // namespace filemap::app::testing
