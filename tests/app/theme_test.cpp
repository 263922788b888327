// The form's colours come from the desktop's theme: under the default, the dark and the
// high-contrast theme the form, a panel and the memo are drawn in that theme's colours, and the
// memo's own view draws its text and selection as GTK's text view does, read back from the
// rendered window.

#include <gdk/gdkkeysyms.h>
#include <gtkmm/settings.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "form_harness.h"
#include "tests/support/style_sheet.h"
#include "window_picture.h"

namespace filemap::app::testing {
namespace {

struct ThemeCase {
  const char* theme;
  bool dark;
  // A style sheet over the theme, as a user's own can be.
  const char* style_sheet = nullptr;
};

class Theme : public FormTest, public ::testing::WithParamInterface<ThemeCase> {
 protected:
  void TearDown() override {
    const auto settings = Gtk::Settings::get_default();
    settings->property_gtk_theme_name().reset_value();
    settings->property_gtk_application_prefer_dark_theme().reset_value();
    style_sheet_.reset();
    FormTest::TearDown();
  }

  void use_theme() {
    const auto settings = Gtk::Settings::get_default();
    settings->property_gtk_theme_name() = GetParam().theme;
    settings->property_gtk_application_prefer_dark_theme() = GetParam().dark;
    if (GetParam().style_sheet != nullptr) {
      style_sheet_.emplace(form->get_display(), GetParam().style_sheet,
                           GTK_STYLE_PROVIDER_PRIORITY_USER);
    }
    flush_events();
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

 private:
  std::optional<filemap::testing::DisplayStyleSheet> style_sheet_;
};

std::string theme_name(const ::testing::TestParamInfo<ThemeCase>& info) {
  return std::string(info.param.theme) + (info.param.dark ? "Dark" : "") +
         (info.param.style_sheet != nullptr ? "StyledSelection" : "");
}

TEST_P(Theme, TheFormPanelsAndMemoAreDrawnInTheThemesColours) {
  const auto settings = Gtk::Settings::get_default();
  const Gdk::RGBA light_face = theme_colour("theme_bg_color");
  use_theme();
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
                         theme_name);

// What a view of the memo draws on a row of solid blocks: the text's colour on them and its
// background right of them; the same on a row selected with its line break, while the view has
// the focus and after the focus has gone to Edit1.
struct ViewColours {
  Pixel text;
  Pixel background;
  Pixel selected_text;
  Pixel selection;
  Pixel unfocused_selected_text;
  Pixel unfocused_selection;
};

std::string rgb(const Pixel& pixel) {
  return "rgb(" + std::to_string(pixel.red) + ", " + std::to_string(pixel.green) + ", " +
         std::to_string(pixel.blue) + ")";
}

void expect_near(const Pixel& drawn, const Pixel& expected, const char* what) {
  const bool near = std::abs(drawn.red - expected.red) <= 1 &&
                    std::abs(drawn.green - expected.green) <= 1 &&
                    std::abs(drawn.blue - expected.blue) <= 1;
  EXPECT_TRUE(near) << what << ": " << rgb(drawn) << " where GTK's view draws " << rgb(expected);
}

class MemoColours : public Theme {};

TEST_P(MemoColours, TheOwnViewDrawsTheTextAndTheSelectionAsGtksView) {
  use_theme();
  ASSERT_TRUE(focus_window(*form));
  const auto colours_of = [this](TMemo::ViewKind kind) -> std::optional<ViewColours> {
    form->Memo1->set_view_choice(TMemo::only(kind));
    show_file(folder.write("blocks.txt",
                           "\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\n"
                           "\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\n"
                           "end\n"));
    EXPECT_EQ(form->Memo1->view_kind(), kind);
    Gtk::Widget& view = form->Memo1->view();
    view.grab_focus();
    if (!run_until([&view] { return view.get_width() > 0 && view.has_focus(); })) {
      ADD_FAILURE() << "the view is not laid out with the focus";
      return std::nullopt;
    }
    press_key(*form, GDK_KEY_Home, kControl);
    press_key(*form, GDK_KEY_Down);
    press_key(*form, GDK_KEY_Down, kShift);
    int width = 0;
    int row = 0;
    view.create_pango_layout("X")->get_pixel_size(width, row);
    // Inside the blocks, and right of them in the view.
    const int blocks = 16;
    const int right = view.get_width() - 20;
    const auto at = [&](const WindowPicture& picture, int x, int y) {
      const graphene_point_t inside{static_cast<float>(x), static_cast<float>(y)};
      graphene_point_t in_window{};
      EXPECT_TRUE(
          gtk_widget_compute_point(view.gobj(), GTK_WIDGET(form->gobj()), &inside, &in_window));
      return picture.at(static_cast<int>(in_window.x), static_cast<int>(in_window.y));
    };
    const auto focused = WindowPicture::take(*form);
    click_at(*form, *form->Edit1, {.x = 10, .y = 5});
    // The focus goes to the entry's text inside Edit1.
    const auto in_edit = [this] {
      Gtk::Widget* focus = form->get_focus();
      return focus != nullptr && focus->is_ancestor(*form->Edit1);
    };
    if (!focused || !run_until(in_edit)) {
      ADD_FAILURE() << "no picture with the focus in the view, or a click gave Edit1 no focus";
      return std::nullopt;
    }
    const auto unfocused = WindowPicture::take(*form);
    if (!unfocused) {
      ADD_FAILURE() << "no picture with the focus in Edit1";
      return std::nullopt;
    }
    const int selected = row + row / 2;
    return ViewColours{.text = at(*focused, blocks, row / 2),
                       .background = at(*focused, right, row / 2),
                       .selected_text = at(*focused, blocks, selected),
                       .selection = at(*focused, right, selected),
                       .unfocused_selected_text = at(*unfocused, blocks, selected),
                       .unfocused_selection = at(*unfocused, right, selected)};
  };
  const auto gtks = colours_of(TMemo::ViewKind::kSmall);
  const auto own = colours_of(TMemo::ViewKind::kLarge);
  // A view whose colours could not be read has said why.
  if (!gtks || !own) {
    return;
  }
  // The view shows them apart.
  EXPECT_NE(gtks->text, gtks->background);
  EXPECT_NE(gtks->selection, gtks->background);
  expect_near(own->text, gtks->text, "the text");
  expect_near(own->background, gtks->background, "the background");
  expect_near(own->selected_text, gtks->selected_text, "the selected text");
  expect_near(own->selection, gtks->selection, "the selection");
  expect_near(own->unfocused_selected_text, gtks->unfocused_selected_text,
              "the selected text without the focus");
  expect_near(own->unfocused_selection, gtks->unfocused_selection,
              "the selection without the focus");
}

INSTANTIATE_TEST_SUITE_P(
    Themes, MemoColours,
    ::testing::Values(ThemeCase{"Adwaita", false}, ThemeCase{"Adwaita", true},
                      ThemeCase{"HighContrast", false},
                      ThemeCase{
                          "Adwaita", true,
                          "textview text selection { color: rgb(255, 96, 0); }"
                          "textview text selection:focus-within { color: rgb(0, 224, 96); }"}),
    theme_name);

}  // namespace
}  // namespace filemap::app::testing
