// What the large view draws and tells screen readers: the theme's colours for the text and its
// selection, and the role and size of a text box (its name is the memo's caption, heard in the
// form's tests). The picture is saved for a person too.

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/app/window_picture.h"
#include "tests/memo/memo_window.h"
#include "tests/support/main_loop.h"
#include "tests/support/x_input.h"

namespace filemap::memo::testing {
namespace {

using app::testing::Pixel;
using app::testing::WindowPicture;
using text::Encoding;

TEST(Drawing, TheSelectionShowsInTheThemesColours) {
  std::string text = "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0!\r\n";
  for (int i = 0; i < 40; ++i) {
    text += "\xD1\xF2\xF0\xEE\xEA\xE0 ";
    text += std::to_string(i);
    text += " \x01\t\xEA\xEE\xED\xE5\xF6\r\n";
  }
  MemoWindow memo(Encoding::kWindows1251, text);
  memo.key(GDK_KEY_Down);
  memo.key(GDK_KEY_Right, kShift | kControl);
  memo.key(GDK_KEY_Down, kShift);
  const auto picture = WindowPicture::take(memo.window);
  ASSERT_TRUE(picture.has_value());
  EXPECT_TRUE(picture->save_png(std::string(FILEMAP_PICTURES) + "/large-view.png"));

  int width = 0;
  int row = 0;
  memo.widget().create_pango_layout("X")->get_pixel_size(width, row);
  // Right of the text on the selected row, whose line break is selected: the focused
  // selection's colour (the default theme's is a translucent blue); on the first row, the
  // text's background. The view starts at the window's corner.
  const int right = memo.widget().get_width() - 30;
  const Pixel selected = picture->at(right, row + row / 2);
  EXPECT_NE(selected, picture->at(right, row / 2));
  EXPECT_GT(selected.blue, selected.red + 20);
}

// The property's value as the view set it, or what differs.
std::string mismatch(GtkAccessible* accessible, GtkAccessibleProperty property, auto value) {
  char* error = gtk_test_accessible_check_property(accessible, property, value);
  std::string text = error != nullptr ? error : "";
  g_free(error);
  return text;
}

// What the description says after the text's size: GTK 4.8 lets screen readers read no text of
// the view, later ones do (tests/app/large_view_reading_test.cpp).
#if GTK_CHECK_VERSION(4, 14, 0)
constexpr char kUnread[] = "";
#else
constexpr char kUnread[] = " На этой версии GTK программы чтения с экрана не могут прочитать его.";
#endif

TEST(Accessibility, AScreenReaderSeesAMultiLineTextBoxAndHowLargeItsTextIs) {
  MemoWindow memo(Encoding::kUtf8, "two\nlines");
  auto* accessible = GTK_ACCESSIBLE(memo.widget().gobj());
  EXPECT_EQ(gtk_accessible_get_accessible_role(accessible), GTK_ACCESSIBLE_ROLE_TEXT_BOX);
  EXPECT_TRUE(memo.widget().get_focusable());
  EXPECT_EQ(mismatch(accessible, GTK_ACCESSIBLE_PROPERTY_MULTI_LINE, TRUE), "");
  EXPECT_EQ(mismatch(accessible, GTK_ACCESSIBLE_PROPERTY_READ_ONLY, FALSE), "");
  EXPECT_EQ(mismatch(accessible, GTK_ACCESSIBLE_PROPERTY_DESCRIPTION,
                     (std::string("Текст файла: 9 байт, 2 строк.") + kUnread).c_str()),
            "");
  memo.document = document::Document::from_bytes(Encoding::kUtf8, "x");
  memo.view.show_anew();
  EXPECT_EQ(mismatch(accessible, GTK_ACCESSIBLE_PROPERTY_DESCRIPTION,
                     (std::string("Текст файла: 1 байт, 1 строк.") + kUnread).c_str()),
            "");
}

TEST(Accessibility, TheSizeToldFollowsEdits) {
  MemoWindow memo(Encoding::kUtf8, "two\nlines");
  auto* accessible = GTK_ACCESSIBLE(memo.widget().gobj());
  const auto told = [accessible](const char* size) {
    const std::string description = std::string("Текст файла: ") + size + "." + kUnread;
    return mismatch(accessible, GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, description.c_str());
  };
  memo.key(GDK_KEY_End, kControl);
  memo.key(GDK_KEY_Return);
  memo.type("ab");
  EXPECT_TRUE(filemap::testing::run_until([&] { return told("12 байт, 3 строк").empty(); }))
      << told("12 байт, 3 строк");
  for (int i = 0; i < 3; ++i) {
    memo.key(GDK_KEY_BackSpace);
  }
  EXPECT_TRUE(filemap::testing::run_until([&] { return told("9 байт, 2 строк").empty(); }))
      << told("9 байт, 2 строк");
}

}  // namespace
}  // namespace filemap::memo::testing
