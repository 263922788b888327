// The two boxes as a person sees them: the error box with the theme's error icon, the plain box
// with none, and the text standing clear of the box's edges.

#include <gtkmm/icontheme.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <functional>
#include <string>
#include <vector>

#include "app/toolkit/message_box.h"
#include "form_harness.h"
#include "window_picture.h"

namespace filemap::app::testing {
namespace {

// The images on show.
void collect_images(Gtk::Widget& widget, std::vector<Gtk::Image*>& images) {
  if (!widget.get_mapped()) {
    return;
  }
  if (auto* image = dynamic_cast<Gtk::Image*>(&widget)) {
    images.push_back(image);
  }
  for (Gtk::Widget* child = widget.get_first_child(); child != nullptr;
       child = child->get_next_sibling()) {
    collect_images(*child, images);
  }
}

// The label that shows the text.
Gtk::Label* label_showing(Gtk::Widget& widget, const std::string& text) {
  if (auto* label = dynamic_cast<Gtk::Label*>(&widget);
      label != nullptr && label->get_text().raw() == text) {
    return label;
  }
  for (Gtk::Widget* child = widget.get_first_child(); child != nullptr;
       child = child->get_next_sibling()) {
    if (Gtk::Label* found = label_showing(*child, text)) {
      return found;
    }
  }
  return nullptr;
}

struct BoxCase {
  const char* name;
  void (*show)(Gtk::Window&, std::string_view);
  const char* text;
  const char* icon;  // none when empty
};

class MessageBoxLook : public FormTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(MessageBoxLook, ShowsItsIconAndKeepsItsTextClearOfTheEdges) {
  const BoxCase& box_case = GetParam();
  box_case.show(*form, box_case.text);
  ASSERT_EQ(message_boxes().size(), 1u);
  Gtk::Window& box = *message_boxes().front();
  ASSERT_TRUE(run_until([&box] { return box.get_mapped(); }));
  flush_events();

  std::vector<Gtk::Image*> images;
  collect_images(box, images);
  if (*box_case.icon == '\0') {
    EXPECT_TRUE(images.empty());
  } else {
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images.front()->get_icon_name(), box_case.icon);
    EXPECT_TRUE(Gtk::IconTheme::get_for_display(box.get_display())->has_icon(box_case.icon));
  }

  // The label that shows the text, and where it stands in the box.
  Gtk::Widget* text = label_showing(box, box_case.text);
  ASSERT_NE(text, nullptr);
  graphene_rect_t bounds;
  ASSERT_TRUE(gtk_widget_compute_bounds(text->gobj(), GTK_WIDGET(box.gobj()), &bounds));
  EXPECT_GE(bounds.origin.y, 18);
  EXPECT_GE(bounds.origin.x, 18);
  EXPECT_LE(bounds.origin.x + bounds.size.width, box.get_width() - 18);
  if (!images.empty()) {
    graphene_rect_t icon;
    ASSERT_TRUE(gtk_widget_compute_bounds(GTK_WIDGET(images.front()->gobj()),
                                          GTK_WIDGET(box.gobj()), &icon));
    EXPECT_GE(icon.origin.y, 18);
    EXPECT_GE(icon.origin.x, 18);
    // The icon stands beside the text, not over it.
    EXPECT_LE(icon.origin.x + icon.size.width + 6, bounds.origin.x);
  }

  // For a person to look at.
  const auto picture = WindowPicture::take(box);
  ASSERT_TRUE(picture);
  EXPECT_TRUE(
      picture->save_png(std::string(FILEMAP_PICTURES) + "/filemap-box-" + box_case.name + ".png"));

  // Texts, title and the one OK button stay as they were.
  expect_box(box_case.text, box_case.icon);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, MessageBoxLook,
    ::testing::Values(BoxCase{"Error", &show_error, "Out of memory.", kErrorIcon},
                      BoxCase{"Message", &show_message, "Невозможно открыть файл.", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace filemap::app::testing
