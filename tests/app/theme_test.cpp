// The form's colours come from the desktop's theme: under the default, the dark and the
// high-contrast theme the form, a panel and the memo are drawn in that theme's colours, read
// back from the rendered window.

#include <gtkmm/settings.h>

#include <cstdlib>
#include <string>

#include "form_harness.h"
#include "tests/support/style_sheet.h"
#include "window_picture.h"

namespace filemap::app::testing {
namespace {

struct ThemeCase {
  const char* theme;
  bool dark;
};

class Theme : public FormTest, public ::testing::WithParamInterface<ThemeCase> {
 protected:
  void TearDown() override {
    const auto settings = Gtk::Settings::get_default();
    settings->property_gtk_theme_name().reset_value();
    settings->property_gtk_application_prefer_dark_theme().reset_value();
    FormTest::TearDown();
  }

  static Gdk::RGBA theme_colour(const char* name) {
    const auto colour = filemap::testing::named_colour(name);
    EXPECT_TRUE(colour.has_value()) << name;
    return colour.value_or(Gdk::RGBA());
  }

  // A point of the widget in the window, away from its border and text.
  static void expect_drawn(const WindowPicture& picture, Gtk::Widget& widget, Gtk::Window& form,
                           int x, int y, const Gdk::RGBA& colour, const char* name) {
    const graphene_point_t inside{static_cast<float>(x), static_cast<float>(y)};
    graphene_point_t in_window;
    ASSERT_TRUE(
        gtk_widget_compute_point(widget.gobj(), GTK_WIDGET(form.gobj()), &inside, &in_window));
    const Pixel drawn = picture.at(static_cast<int>(in_window.x), static_cast<int>(in_window.y));
    const Pixel expected = pixel_of(colour);
    EXPECT_NEAR(drawn.red, expected.red, 1) << name;
    EXPECT_NEAR(drawn.green, expected.green, 1) << name;
    EXPECT_NEAR(drawn.blue, expected.blue, 1) << name;
  }
};

TEST_P(Theme, TheFormPanelsAndMemoAreDrawnInTheThemesColours) {
  const auto settings = Gtk::Settings::get_default();
  const Gdk::RGBA light_face = theme_colour("theme_bg_color");
  settings->property_gtk_theme_name() = GetParam().theme;
  settings->property_gtk_application_prefer_dark_theme() = GetParam().dark;
  flush_events();
  const Gdk::RGBA face = theme_colour("theme_bg_color");
  const Gdk::RGBA window = theme_colour("theme_base_color");
  // The theme asked for is the one in effect.
  const double lightness = (face.get_red() + face.get_green() + face.get_blue()) / 3;
  EXPECT_EQ(lightness < 0.5, GetParam().dark);
  if (GetParam().dark) {
    EXPECT_NE(face, light_face);
  }

  const auto picture = WindowPicture::take(*form);
  ASSERT_TRUE(picture);
  Gtk::Widget& client = *form->GroupBox1->get_parent();
  // The empty stretch between "Сохранить изменения в файл" and "Закрыть все дискрипторы".
  expect_drawn(*picture, client, *form, 200, 275, face, "the form");
  expect_drawn(*picture, *form->Panel1, *form, 4, 4, window, "Panel1");
  expect_drawn(*picture, *form->Memo1, *form, 100, 100, face, "Memo1");
  // The group box's caption stands on the form's face.
  expect_drawn(*picture, *form->GroupBox1->get_child()->get_first_child(), *form, 1, 1, face,
               "GroupBox1's caption");
  EXPECT_TRUE(picture->save_png(std::string(FILEMAP_PICTURES) + "/filemap-theme-" +
                                GetParam().theme + (GetParam().dark ? "-dark" : "") + ".png"));
}

INSTANTIATE_TEST_SUITE_P(Themes, Theme,
                         ::testing::Values(ThemeCase{"Adwaita", false}, ThemeCase{"Adwaita", true},
                                           ThemeCase{"HighContrast", false}),
                         [](const auto& info) {
                           return std::string(info.param.theme) + (info.param.dark ? "Dark" : "");
                         });

}  // namespace
}  // namespace filemap::app::testing
