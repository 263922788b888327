// The form at the desktop's text scales, set over XSETTINGS while the window is open and before
// it opens: every control grows with the drawn line of text, captions fit their controls and
// stay clear of their neighbours, the window keeps its size and scrolls.

#include <gtkmm/scrolledwindow.h>

#include <cmath>
#include <string>
#include <vector>

#include <gtkmm/adjustment.h>

#include "form_harness.h"
#include "window_picture.h"
#include "x_settings.h"

namespace filemap::app::testing {
namespace {

// `right` and `bottom` lie one past the last pixel: left 10 and width 5 give right 15. `contains`
// therefore accepts a rectangle that touches the edges from inside.
struct Rect {
  int left, top, width, height;
  [[nodiscard]] int right() const { return left + width; }
  [[nodiscard]] int bottom() const { return top + height; }
  [[nodiscard]] bool contains(const Rect& inner) const {
    return inner.left >= left && inner.top >= top && inner.right() <= right() &&
           inner.bottom() <= bottom();
  }
  // Strict comparisons let rectangles share an edge: one that ends at 15 and one that starts at 15
  // do not overlap.
  [[nodiscard]] bool overlaps(const Rect& other) const {
    return left < other.right() && other.left < right() && top < other.bottom() &&
           other.top < bottom();
  }
  bool operator==(const Rect&) const = default;
};

// Lets a failed expectation print readable numbers, such as "10, 20 30 x 40".
std::ostream& operator<<(std::ostream& out, const Rect& rect) {
  return out << rect.left << ", " << rect.top << " " << rect.width << " x " << rect.height;
}

// GTK computes bounds in floating point, so they are rounded to whole pixels before exact
// comparison. If it cannot relate the two widgets, all four fields are -1.
Rect bounds_in(Gtk::Widget& widget, Gtk::Widget& container) {
  graphene_rect_t bounds;
  if (!gtk_widget_compute_bounds(widget.gobj(), container.gobj(), &bounds)) {
    return {-1, -1, -1, -1};
  }
  return {static_cast<int>(std::lround(bounds.origin.x)),
          static_cast<int>(std::lround(bounds.origin.y)),
          static_cast<int>(std::lround(bounds.size.width)),
          static_cast<int>(std::lround(bounds.size.height))};
}

// Where the label's text is drawn, by Pango's logical extents, in the container's coordinates.
Rect text_in(Gtk::Label& label, Gtk::Widget& container) {
  int x = 0;
  int y = 0;
  // The offsets place the layout within the label, and the logical extents are relative to the
  // layout, so their sum is the text's corner in label coordinates. `ink` is filled in by the call
  // but not used.
  label.get_layout_offsets(x, y);
  Pango::Rectangle ink;
  Pango::Rectangle logical;
  label.get_layout()->get_pixel_extents(ink, logical);
  const graphene_point_t corner{static_cast<float>(x + logical.get_x()),
                                static_cast<float>(y + logical.get_y())};
  graphene_point_t moved;
  if (!gtk_widget_compute_point(GTK_WIDGET(label.gobj()), container.gobj(), &corner, &moved)) {
    return {-1, -1, -1, -1};
  }
  return {static_cast<int>(std::lround(moved.x)), static_cast<int>(std::lround(moved.y)),
          logical.get_width(), logical.get_height()};
}

// The border box less the one-pixel border the form's controls draw.
Rect inside_border(Rect box) {
  // Each side loses one pixel, so width and height shrink by two: 10, 10 50 x 20 becomes 11, 11 48
  // x 18.
  return {box.left + 1, box.top + 1, box.width - 2, box.height - 2};
}

// Rounds to the nearest integer with halves away from zero, so 25 * 3 / 2 = 37.5 gives 38. Going
// through double also keeps the product from overflowing an int.
int mul_div(int value, int numerator, int denominator) {
  return static_cast<int>(std::lround(static_cast<double>(value) * numerator / denominator));
}

// A null `caption` means there is no text to check. With `has_border` the text must also stay
// clear of the border's pixels. The pointers are borrowed from the form, so a list must not
// outlive it.
struct Control {
  const char* name;
  Gtk::Widget* widget;
  Gtk::Label* caption;
  bool has_border;
};

class Scaling : public FormTest {
 protected:
  // The common coordinate space for captions and controls that may have different parents.
  Gtk::Widget& client() { return *form->GroupBox1->get_parent(); }

  // The order is fixed because `expect_scaled` pairs this list by index with boxes measured
  // earlier. Labels and panels are their own captions, whereas a button's caption is its child and
  // the group box's sits one level deeper.
  std::vector<Control> controls() {
    auto caption = [](Gtk::Button* button) {
      return dynamic_cast<Gtk::Label*>(button->get_child());
    };
    return {
        {"Label1", form->Label1, form->Label1, false},
        {"Label2", form->Label2, form->Label2, false},
        {"Label3", form->Label3, form->Label3, false},
        {"GroupBox1", form->GroupBox1,
         dynamic_cast<Gtk::Label*>(form->GroupBox1->get_child()->get_first_child()), false},
        {"Edit1", form->Edit1, nullptr, true},
        {"Button1", form->Button1, caption(form->Button1), true},
        {"Button2", form->Button2, caption(form->Button2), true},
        {"Memo1", form->Memo1, nullptr, true},
        {"Panel1", form->Panel1, form->Panel1, true},
        {"Panel2", form->Panel2, form->Panel2, true},
        {"Button3", form->Button3, caption(form->Button3), true},
        {"Button4", form->Button4, caption(form->Button4), true},
        {"Button5", form->Button5, caption(form->Button5), true},
        {"Button6", form->Button6, caption(form->Button6), true},
        {"Button7", form->Button7, caption(form->Button7), true},
        {"Button8", form->Button8, caption(form->Button8), true},
    };
  }

  // Each control's box in its parent, as laid out now.
  std::vector<Rect> boxes() {
    std::vector<Rect> result;
    for (const Control& control : controls()) {
      result.push_back(bounds_in(*control.widget, *control.widget->get_parent()));
    }
    return result;
  }

  // The widest handle the panels show.
  void fill_panels() {
    form->Panel1->set_text("$FFFFFFFF");
    form->Panel2->set_text("$FFFFFFFF");
  }

  // Once the form follows this height and has been drawn, and so laid out, since.
  bool laid_out_for(int drawn) {
    // The order matters: the picture is taken after the new height has been applied, because
    // drawing is what forces the layout. If the height never arrives, no picture is attempted.
    return run_until([&] { return form->scaling.applied().drawn == drawn; }) &&
           WindowPicture::take(*form).has_value();
  }

  // `designed` must come from `boxes()` at the unscaled size, since every scale is measured from
  // there.
  void expect_scaled(const std::vector<Rect>& designed, TextHeight height) {
    const auto now = boxes();
    const auto all = controls();
    for (std::size_t i = 0; i < all.size(); ++i) {
      const Rect& box = designed[i];
      const int left = mul_div(box.left, height.drawn, height.designed);
      const int top = mul_div(box.top, height.drawn, height.designed);
      // Edges are scaled and the width is their difference, so controls that touch still touch
      // after rounding. At 3/2, left 5 and width 5 give edges 8 and 15 and so a width of 7, where
      // scaling the width alone would give 8.
      const Rect expected{left, top, mul_div(box.right(), height.drawn, height.designed) - left,
                          mul_div(box.bottom(), height.drawn, height.designed) - top};
      EXPECT_EQ(now[i], expected) << all[i].name;
    }
  }

  // No caption runs out of its control or into another control.
  void expect_captions_fit() {
    const auto all = controls();
    for (const Control& control : all) {
      if (control.caption == nullptr) {
        continue;
      }
      const Rect text = text_in(*control.caption, client());
      const Rect box = bounds_in(*control.widget, client());
      EXPECT_TRUE((control.has_border ? inside_border(box) : box).contains(text))
          << control.name << ": text " << text << " in " << box;
      for (const Control& other : all) {
        // A container necessarily covers the captions of the controls inside it, so pairs where
        // one widget holds the other are skipped in both directions.
        if (&other == &control || control.widget->is_ancestor(*other.widget) ||
            other.widget->is_ancestor(*control.widget)) {
          continue;
        }
        const Rect neighbour = bounds_in(*other.widget, client());
        EXPECT_FALSE(text.overlaps(neighbour))
            << control.name << "'s text " << text << " over " << other.name << " " << neighbour;
      }
    }
  }

  void save_picture(const std::string& name) {
    const auto picture = WindowPicture::take(*form);
    // On failure ASSERT leaves this helper alone; the calling test carries on.
    ASSERT_TRUE(picture);
    EXPECT_TRUE(picture->save_png(std::string(FILEMAP_PICTURES) + "/" + name));
  }
};

TEST_F(Scaling, AtTheDefaultSettingsTheFormIsAsDesigned) {
  const TextHeight height = text_height(*form);
  EXPECT_EQ(height.drawn, height.designed);
  EXPECT_EQ(form->scaling.applied().drawn, form->scaling.applied().designed);
}

TEST_F(Scaling, EveryControlFollowsTheTextScaleWhileTheWindowIsOpen) {
  fill_panels();
  flush_events();
  // Measured before the desktop settings change, and after the panels got their widest text, so
  // that nothing but the scale differs later.
  const std::vector<Rect> designed = boxes();
  const int designed_text = text_height(*form).designed;
  // Pango sizes count in units of 1/PANGO_SCALE, so the tolerance used below is a hundredth of a
  // point, or of a pixel for an absolute size.
  const double panel_font = form->Panel1->get_pango_context()->get_font_description().get_size();
  XSettingsManager desktop;
  // Ending at 1.0 checks that the form returns to its exact starting layout and that rounding has
  // not built up over the earlier steps.
  for (const double scale : {1.25, 1.5, 2.0, 1.0}) {
    SCOPED_TRACE("text scale " + std::to_string(scale));
    ASSERT_TRUE(desktop.set_text_scale(scale));
    // The drawn line grows with the scale, to the pixel.
    const int drawn = static_cast<int>(std::lround(designed_text * scale));
    ASSERT_TRUE(laid_out_for(drawn)) << "laid out for " << form->scaling.applied().drawn;
    EXPECT_EQ(text_height(*form), (TextHeight{drawn, designed_text}));
    expect_scaled(designed, {drawn, designed_text});
    expect_captions_fit();
    // The panels' own font follows the same height.
    EXPECT_NEAR(form->Panel1->get_pango_context()->get_font_description().get_size(),
                panel_font * drawn / designed_text, PANGO_SCALE / 100.0);
    // The window keeps its size; what no longer fits is scrolled to.
    auto& area = dynamic_cast<Gtk::ScrolledWindow&>(*form->get_child());
    // At 1.0 the 329 pixels of content are shorter than the 340 visible, so the scroll range stays
    // at 340. At 3/2 the content needs 493.5, rounded to 494, and the range grows to that.
    EXPECT_EQ(area.get_width(), 681);
    EXPECT_EQ(area.get_height(), 340);
    EXPECT_EQ(area.get_vadjustment()->get_upper(),
              std::max(340, mul_div(329, drawn, designed_text)));
    save_picture("filemap-scale-" + std::to_string(std::lround(scale * 100)) + ".png");
  }
}

TEST_F(Scaling, AFormOpenedAtALargerScaleIsLaidOutForItFromTheStart) {
  XSettingsManager desktop;
  ASSERT_TRUE(desktop.set_text_scale(1.5));
  // Replaces the fixture's form, which was created before the scale was set.
  form = TForm1::create();
  form->present();
  ASSERT_TRUE(run_until([this] { return form->get_mapped(); }));
  fill_panels();
  const TextHeight height = form->scaling.applied();
  // Compares the ratio with 3/2 in whole numbers, which can hold only if the designed line height
  // is even.
  EXPECT_EQ(height.drawn * 2, height.designed * 3);
  ASSERT_TRUE(laid_out_for(height.drawn));
  expect_captions_fit();
  // The designed edges are 264, 88, 393 and 113. They scale to 396, 132, 590 and 170, which makes
  // the button 194 x 38.
  EXPECT_EQ(bounds_in(*form->Button3, client()),
            (Rect{mul_div(264, 3, 2), mul_div(88, 3, 2), mul_div(393, 3, 2) - mul_div(264, 3, 2),
                  mul_div(113, 3, 2) - mul_div(88, 3, 2)}));
}

}  // namespace
}  // namespace filemap::app::testing
