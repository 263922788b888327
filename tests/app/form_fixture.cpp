/*
 * Shows a form for each test, drives it by clicks and answers the message boxes it opens. A box is
 * found among the toplevel windows, and one walk over its widgets fills a SeenBox and pairs each
 * button's label with its widget. Closing a box reads it first, then clicks the chosen button and
 * runs the main loop until no box is left. TearDown takes the same path before it closes the
 * mapped file and destroys the form.
 */
#include "form_fixture.h"

#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <utility>

#include "text/codec.h"

namespace filemap::app::testing {

std::vector<Gtk::Window*> message_boxes() {
  std::vector<Gtk::Window*> boxes;
  for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
    if (window->is_visible() && window->has_css_class("message")) {
      boxes.push_back(window);
    }
  }
  return boxes;
}

namespace {

// What the box shows in its body, depth first: a window's title bar, where GTK draws one, is not
// the body.
void collect_shown(Gtk::Widget& widget, SeenBox& seen,
                   std::vector<std::pair<std::string, Gtk::Button*>>& buttons) {
  if (!widget.get_visible() || widget.get_css_name() == "headerbar" ||
      widget.get_css_name() == "windowcontrols") {
    return;
  }
  if (auto* button = dynamic_cast<Gtk::Button*>(&widget)) {
    buttons.emplace_back(button->get_label(), button);
    // The walk stops at a button, so the label inside it is never taken for the box's text.
    return;
  }
  // The first label with text wins; an empty one leaves the place free for the next.
  if (auto* label = dynamic_cast<Gtk::Label*>(&widget); label != nullptr && seen.text.empty()) {
    seen.text = label->get_text();
  }
  if (auto* image = dynamic_cast<Gtk::Image*>(&widget); image != nullptr && seen.icon.empty()) {
    seen.icon = image->get_icon_name();
  }
  for (Gtk::Widget* child = widget.get_first_child(); child != nullptr;
       child = child->get_next_sibling()) {
    collect_shown(*child, seen, buttons);
  }
}

std::vector<std::pair<std::string, Gtk::Button*>> read_box(Gtk::Window& box, SeenBox& seen) {
  seen.title = box.get_title();
  std::vector<std::pair<std::string, Gtk::Button*>> buttons;
  collect_shown(box, seen, buttons);
  for (const auto& [label, button] : buttons) {
    seen.buttons.push_back(label);
    if (box.get_default_widget() == button) {
      seen.default_button = label;
    }
  }
  return buttons;
}

}  // namespace

SeenBox seen_box(Gtk::Window& box) {
  SeenBox seen;
  read_box(box, seen);
  return seen;
}

std::optional<SeenBox> close_message_box(std::string_view answer) {
  const auto boxes = message_boxes();
  // Two open boxes give nullopt just as none does, since it would be unclear which to answer.
  if (boxes.size() != 1) {
    return std::nullopt;
  }
  SeenBox seen;
  Gtk::Button* pressed = nullptr;
  for (const auto& [label, button] : read_box(*boxes.front(), seen)) {
    if (label == answer) {
      pressed = button;
    }
  }
  // A missing button fails the test, yet the box is still closed so that it does not stay open for
  // later steps.
  if (pressed == nullptr) {
    ADD_FAILURE() << "the box has no button " << answer << ": " << seen.text;
    boxes.front()->close();
  } else {
    click(*pressed);
  }
  run_until([] { return message_boxes().empty(); });
  // The box is destroyed on the next idle.
  flush_events();
  return seen;
}

void expect_titled_box(std::string_view title, std::string_view text, std::string_view icon) {
  const auto seen = close_message_box();
  ASSERT_TRUE(seen) << "no message box open: " << text;
  EXPECT_EQ(seen->title, title);
  EXPECT_EQ(seen->text, text);
  EXPECT_EQ(seen->icon, icon);
  EXPECT_EQ(seen->buttons, std::vector<std::string>{"OK"});
  EXPECT_EQ(seen->default_button, "OK");
}

void FormFixture::SetUp() {
  form = TForm1::create();
  form->present();
  ASSERT_TRUE(run_until([this] { return form->get_mapped(); }));
  flush_events();
}

void FormFixture::TearDown() {
  // Answering one box may open another, so this repeats until there is not exactly one.
  while (close_message_box()) {
  }
  // The handles are a member of the form, so they are closed while it still exists.
  close_all(form->mapped_file);
  form.reset();
  flush_events();
}

std::string FormFixture::memo_text() const {
  const document::Document& document = form->Memo1->document();
  std::string utf8;
  // The document hands out its bytes in runs, each decoded and appended in order.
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
