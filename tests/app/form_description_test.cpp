// A form description that lacks a component the form needs is an error naming it, whatever kind
// of component it is; present components are found.

#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/filefilter.h>

#include <stdexcept>
#include <string>

#include "app/toolkit/form_description.h"

namespace filemap::app {
namespace {

constexpr const char* kDescription = R"(<interface>
  <object class="GtkButton" id="Button1"/>
  <object class="GtkFileFilter" id="text_files"/>
</interface>)";

// A class of our own over a described GTK widget, as TForm1 and TMemo are.
class OwnButton : public Gtk::Button {
 public:
  OwnButton(BaseObjectType* cobject, const Glib::RefPtr<Gtk::Builder>&) : Gtk::Button(cobject) {}
};

std::string error_of(void (*lookup)(const Glib::RefPtr<Gtk::Builder>&)) {
  try {
    lookup(Gtk::Builder::create_from_string(kDescription));
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "no error";
}

TEST(FormDescription, FindsWhatItHas) {
  const auto builder = Gtk::Builder::create_from_string(kDescription);
  EXPECT_NE(required_widget<Gtk::Button>(builder, "Button1"), nullptr);
  // A widget has one C++ object: the derived class is looked up in a description of its own.
  EXPECT_NE(required_derived<OwnButton>(Gtk::Builder::create_from_string(kDescription), "Button1"),
            nullptr);
  EXPECT_TRUE(required_object<Gtk::FileFilter>(builder, "text_files"));
}

TEST(FormDescription, NamesEachComponentItLacks) {
  EXPECT_EQ(error_of([](const auto& b) { (void)required_widget<Gtk::Button>(b, "Button9"); }),
            "the form description has no Button9");
  EXPECT_EQ(error_of([](const auto& b) { (void)required_derived<OwnButton>(b, "Memo1"); }),
            "the form description has no Memo1");
  EXPECT_EQ(error_of([](const auto& b) { (void)required_object<Gtk::FileFilter>(b, "all_files"); }),
            "the form description has no all_files");
}

}  // namespace
}  // namespace filemap::app
