// A message box on Wayland: a file that cannot be opened brings up the program's box over the
// form, with its text, which OK closes.

#include <gtkmm/label.h>

#include <string>
#include <string_view>

#include "tests/app/window_picture.h"
#include "wayland_form.h"

namespace filemap::app::testing {
namespace {

// Whether a label the box shows reads the text.
bool shows_text(Gtk::Widget& widget, std::string_view text) {
  if (const auto* label = dynamic_cast<Gtk::Label*>(&widget);
      label != nullptr && label->get_mapped() && label->get_text().raw() == text) {
    return true;
  }
  for (Gtk::Widget* child = widget.get_first_child(); child != nullptr;
       child = child->get_next_sibling()) {
    if (shows_text(*child, text)) {
      return true;
    }
  }
  return false;
}

using WaylandMessageBox = WaylandForm;

TEST_F(WaylandMessageBox, AFileThatCannotBeOpenedBringsUpTheBoxWithItsText) {
  constexpr std::string_view kText = "Невозможно открыть файл.";
  open(folder.path() + "/missing.txt");
  ASSERT_EQ(message_boxes().size(), 1u);
  Gtk::Window& box = *message_boxes().front();
  ASSERT_TRUE(run_until([&] { return box.get_mapped() && shows_text(box, kText); }));
  EXPECT_EQ(box.get_transient_for(), form.get());
  const auto picture = WindowPicture::take(box);
  ASSERT_TRUE(picture);
  EXPECT_TRUE(picture->save_png(std::string(FILEMAP_PICTURES) + "/filemap-wayland-box.png"));
  expect_titled_box(kWaylandTitle, kText);
  EXPECT_TRUE(message_boxes().empty());
}

}  // namespace
}  // namespace filemap::app::testing
