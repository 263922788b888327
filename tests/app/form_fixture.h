// A real Form1, shown, driven through GTK alone, so on any display (X11 or Wayland): runs the main
// loop, clicks buttons through their own signals, finds the message boxes among the toplevel
// windows, reads and closes them, reads the memo's text.
#pragma once

#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/unit1.h"
#include "tests/support/main_loop.h"
#include "tests/support/temp_folder.h"

namespace filemap::app::testing {

using filemap::testing::click;
using filemap::testing::flush_events;
using filemap::testing::read_file;
using filemap::testing::run_until;
using filemap::testing::TempFolder;

// The icon GTK's theme draws for an error, which the error box shows beside its text.
inline constexpr char kErrorIcon[] = "dialog-error";

// What a message box shows, read before it is closed.
struct SeenBox {
  std::string title;
  std::string text;
  // The icon beside the text; empty when there is none.
  std::string icon;
  std::vector<std::string> buttons;
  // The button Enter presses.
  std::string default_button;
};

// The message boxes open now: the windows the theme draws as message boxes, on every GTK version
// whichever class makes them.
[[nodiscard]] std::vector<Gtk::Window*> message_boxes();
// What the box shows: its text (the first label outside its buttons), its icon and buttons.
[[nodiscard]] SeenBox seen_box(Gtk::Window& box);
// Reads the one open message box and answers it with the button of that label; nullopt when none
// is open.
std::optional<SeenBox> close_message_box(std::string_view answer = "OK");
// Expects exactly one box open, with this title (the test program's), showing this text (and
// this icon, or none) the way the program's boxes do; closes it.
void expect_titled_box(std::string_view title, std::string_view text, std::string_view icon = "");

// Every test gets a new Form1, shown, with the focus where it starts, and a folder of its own.
class FormFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Edit1's text, then "Открыть файл".
  void open(const std::string& path);
  // Open, create the mapping, map: the file's text in the memo.
  void show_file(const std::string& path);
  // The memo's text, decoded to UTF-8.
  [[nodiscard]] std::string memo_text() const;

  std::unique_ptr<TForm1> form;
  TempFolder folder;
};

}  // namespace filemap::app::testing
