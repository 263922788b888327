#include "form_fixture.h"

#include <gtkmm/button.h>
#include <gtkmm/window.h>

#include "text/codec.h"

namespace filemap::app::testing {

std::vector<Gtk::MessageDialog*> message_boxes() {
  std::vector<Gtk::MessageDialog*> boxes;
  for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
    if (auto* box = dynamic_cast<Gtk::MessageDialog*>(window);
        box != nullptr && box->is_visible()) {
      boxes.push_back(box);
    }
  }
  return boxes;
}

namespace {

void collect_button_labels(Gtk::Widget& widget, std::vector<std::string>& labels) {
  if (auto* button = dynamic_cast<Gtk::Button*>(&widget)) {
    labels.push_back(button->get_label());
  }
  for (Gtk::Widget* child = widget.get_first_child(); child != nullptr;
       child = child->get_next_sibling()) {
    collect_button_labels(*child, labels);
  }
}

}  // namespace

std::optional<SeenBox> close_message_box(Gtk::ResponseType answer) {
  const auto boxes = message_boxes();
  if (boxes.size() != 1) {
    return std::nullopt;
  }
  Gtk::MessageDialog& box = *boxes.front();
  SeenBox seen{box.get_title(),
               box.property_text().get_value(),
               box.property_message_type().get_value(),
               {},
               false};
  collect_button_labels(box, seen.buttons);
  const Gtk::Widget* ok = box.get_widget_for_response(Gtk::ResponseType::OK);
  seen.ok_is_default = ok != nullptr && box.get_default_widget() == ok;
  box.response(answer);
  run_until([] { return message_boxes().empty(); });
  // The box is destroyed on the next idle.
  flush_events();
  return seen;
}

void expect_titled_box(std::string_view title, std::string_view text, Gtk::MessageType type) {
  const auto seen = close_message_box();
  ASSERT_TRUE(seen) << "no message box open: " << text;
  EXPECT_EQ(seen->title, title);
  EXPECT_EQ(seen->text, text);
  EXPECT_EQ(seen->type, type);
  EXPECT_EQ(seen->buttons, std::vector<std::string>{"OK"});
  EXPECT_TRUE(seen->ok_is_default);
}

void FormFixture::SetUp() {
  form = TForm1::create();
  form->present();
  ASSERT_TRUE(run_until([this] { return form->get_mapped(); }));
  flush_events();
}

void FormFixture::TearDown() {
  while (close_message_box()) {
  }
  close_all(form->mapped_file);
  form.reset();
  flush_events();
}

std::string FormFixture::memo_text() const {
  const document::Document& document = form->Memo1->document();
  std::string utf8;
  document.for_each_piece(0, document.size_bytes(), [&](std::string_view run) {
    text::append_decoded(utf8, run, document.encoding());
  });
  return utf8;
}

void FormFixture::open(const std::string& path) {
  form->Edit1->set_text(path);
  click(*form->Button2);
}

void FormFixture::show_file(const std::string& path) {
  open(path);
  click(*form->Button3);
  click(*form->Button4);
}

}  // namespace filemap::app::testing
