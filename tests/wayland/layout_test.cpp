// The form where GTK draws the title bar itself: the window, title bar included, has the form's
// outer size, and its client area below the title bar shows every control without scrolling; at
// a larger text scale the client area is the one the form describes, and scrolls.

#include <giomm/settings.h>
#include <gtkmm/scrollbar.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/settings.h>

#include <algorithm>
#include <ostream>

#include "tests/app/window_picture.h"
#include "wayland_form.h"

namespace filemap::app::testing {
namespace {

// The form's outer size, its client area's, and the bottom of its lowest controls (the memo's and
// Button8's).
constexpr int kOuterWidth = 689;
constexpr int kOuterHeight = 367;
constexpr int kClientHeight = 340;
constexpr int kControlsBottom = 329;

struct Box {
  double left, top, right, bottom;
};

std::ostream& operator<<(std::ostream& out, const Box& box) {
  return out << box.left << ", " << box.top << " to " << box.right << ", " << box.bottom;
}

// The outer box (border included) in a container's coordinates.
Box box_in(Gtk::Widget& widget, Gtk::Widget& container) {
  graphene_rect_t bounds;
  if (!gtk_widget_compute_bounds(widget.gobj(), container.gobj(), &bounds)) {
    return {-1, -1, -1, -1};
  }
  return {bounds.origin.x, bounds.origin.y, bounds.origin.x + bounds.size.width,
          bounds.origin.y + bounds.size.height};
}

Gtk::Widget* title_bar(Gtk::Window& window) {
  for (Gtk::Widget* part = window.get_first_child(); part != nullptr;
       part = part->get_next_sibling()) {
    if (part != window.get_child() && part->has_css_class("titlebar")) {
      return part;
    }
  }
  return nullptr;
}

// The desktop's text scale, as GTK reads it on Wayland without a settings portal (the tests'
// settings live in memory, in this process); the default again when the test ends.
class TextScale {
 public:
  explicit TextScale(double scale) { set(scale); }
  ~TextScale() { set(1.0); }
  TextScale(const TextScale&) = delete;
  TextScale& operator=(const TextScale&) = delete;

 private:
  void set(double scale) {
    interface_->set_double("text-scaling-factor", scale);
    // GTK's resolution: 96 dots per inch times the scale, in 1024ths.
    const int dpi = static_cast<int>(scale * 96 * 1024);
    run_until([dpi] { return Gtk::Settings::get_default()->property_gtk_xft_dpi() == dpi; });
  }

  Glib::RefPtr<Gio::Settings> interface_ = Gio::Settings::create("org.gnome.desktop.interface");
};

using WaylandLayout = WaylandForm;

TEST_F(WaylandLayout, TheWindowWithItsTitleBarHasTheOuterSizeAndShowsEveryControl) {
  auto& client_area = dynamic_cast<Gtk::ScrolledWindow&>(*form->get_child());
  Gtk::Widget* title = title_bar(*form);
  ASSERT_NE(title, nullptr) << "GTK draws no title bar";
  const Box title_box = box_in(*title, *form);
  const auto title_height = static_cast<int>(title_box.bottom - title_box.top);
  EXPECT_GT(title_height, 0);

  // The window as the compositor places it, its shadows left out: the title bar over the client
  // area, both as wide as the window.
  EXPECT_EQ(form->get_width(), kOuterWidth);
  EXPECT_EQ(form->get_height(), std::max(kOuterHeight, title_height + kControlsBottom))
      << "title bar " << title_height;
  const Box client_box = box_in(client_area, *form);
  EXPECT_EQ(title_box.left, 0);
  EXPECT_EQ(title_box.top, 0);
  EXPECT_EQ(title_box.right, kOuterWidth);
  EXPECT_EQ(client_box.left, 0);
  EXPECT_EQ(client_box.top, title_height);
  EXPECT_EQ(client_box.right, form->get_width());
  EXPECT_EQ(client_box.bottom, form->get_height());

  EXPECT_FALSE(client_area.get_hscrollbar()->get_mapped());
  EXPECT_FALSE(client_area.get_vscrollbar()->get_mapped());
  const struct {
    const char* name;
    Gtk::Widget* control;
  } controls[] = {
      {"Label1", form->Label1},       {"Label2", form->Label2},   {"Label3", form->Label3},
      {"GroupBox1", form->GroupBox1}, {"Edit1", form->Edit1},     {"Button1", form->Button1},
      {"Button2", form->Button2},     {"Memo1", form->Memo1},     {"Panel1", form->Panel1},
      {"Panel2", form->Panel2},       {"Button3", form->Button3}, {"Button4", form->Button4},
      {"Button5", form->Button5},     {"Button6", form->Button6}, {"Button7", form->Button7},
      {"Button8", form->Button8},
  };
  for (const auto& [name, control] : controls) {
    const Box box = box_in(*control, client_area);
    EXPECT_TRUE(control->get_mapped()) << name;
    EXPECT_GE(box.left, 0) << name << ": " << box;
    EXPECT_GE(box.top, 0) << name << ": " << box;
    EXPECT_LE(box.right, client_area.get_width()) << name << ": " << box;
    EXPECT_LE(box.bottom, client_area.get_height()) << name << ": " << box;
  }
  const auto picture = WindowPicture::take(*form);
  ASSERT_TRUE(picture);
  EXPECT_TRUE(picture->save_png(std::string(FILEMAP_PICTURES) + "/filemap-wayland.png"));
}

// At a larger text scale the title bar grows with its text, and the controls with theirs: the
// window gets no smaller a client area than where the frame lies outside, and scrolls.
TEST_F(WaylandLayout, AFormOpenedAtALargerTextScaleKeepsTheDescribedClientArea) {
  const TextScale larger(1.5);
  ASSERT_EQ(Gtk::Settings::get_default()->property_gtk_xft_dpi(), 1.5 * 96 * 1024);
  form = TForm1::create();
  form->present();
  ASSERT_TRUE(run_until([this] { return form->get_mapped() && form->Button8->get_width() > 0; }));
  ASSERT_GT(form->scaling.applied().drawn, form->scaling.applied().designed);

  auto& client_area = dynamic_cast<Gtk::ScrolledWindow&>(*form->get_child());
  Gtk::Widget* title = title_bar(*form);
  ASSERT_NE(title, nullptr);
  const Box title_box = box_in(*title, *form);
  EXPECT_EQ(form->get_width(), kOuterWidth);
  EXPECT_EQ(client_area.get_height(), kClientHeight);
  EXPECT_EQ(title_box.bottom - title_box.top + kClientHeight, form->get_height());
  EXPECT_TRUE(client_area.get_vscrollbar()->get_mapped());
}

}  // namespace
}  // namespace filemap::app::testing
