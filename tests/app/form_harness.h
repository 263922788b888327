// Drives a real Form1 on the test's X display: runs the main loop, clicks buttons through their
// own signals, finds the message boxes among the toplevel windows, reads and closes them.
#pragma once

#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/messagedialog.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/unit1.h"
#include "tests/support/main_loop.h"
#include "tests/support/temp_folder.h"
#include "tests/support/x_input.h"

namespace filemap::app::testing {

using filemap::testing::Button;
using filemap::testing::click;
using filemap::testing::click_at;
using filemap::testing::drag;
using filemap::testing::flush_events;
using filemap::testing::focus_window;
using filemap::testing::kControl;
using filemap::testing::kNoModifier;
using filemap::testing::kShift;
using filemap::testing::Modifiers;
using filemap::testing::move_pointer;
using filemap::testing::press_button;
using filemap::testing::press_key;
using filemap::testing::read_file;
using filemap::testing::release_button;
using filemap::testing::run_until;
using filemap::testing::screen_box;
using filemap::testing::ScreenBox;
using filemap::testing::settle_frames;
using filemap::testing::TempFolder;
using filemap::testing::turn_wheel;
using filemap::testing::type_text;
using filemap::testing::WidgetPoint;

// The test program's title, made from its executable's name as the program's own is.
inline constexpr char kTitle[] = "app_tests";

// What a message box shows, read before it is closed.
struct SeenBox {
  std::string title;
  std::string text;
  Gtk::MessageType type;
  std::vector<std::string> buttons;
  bool ok_is_default;
};

// The message boxes open now.
[[nodiscard]] std::vector<Gtk::MessageDialog*> message_boxes();
// Reads the one open message box and answers it (with OK unless told); nullopt when none is open.
std::optional<SeenBox> close_message_box(Gtk::ResponseType answer = Gtk::ResponseType::OK);
// Expects exactly one box open, showing this text the way the program's boxes do; closes it.
void expect_box(std::string_view text, Gtk::MessageType type = Gtk::MessageType::OTHER);

// Every test gets a new Form1, shown, with the focus where it starts, and a folder of its own.
class FormTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Edit1's text, then "Открыть файл".
  void open(const std::string& path);
  // Open, create the mapping, map: the file's text in the memo.
  void show_file(const std::string& path);
  // The text put on the clipboard and pasted at the memo's end with real keys (Ctrl+End,
  // Ctrl+V); waits until the paste has reached the memo.
  void paste_at_end(const std::string& utf8);
  // The memo's text, decoded to UTF-8.
  [[nodiscard]] std::string memo_text() const;

  std::unique_ptr<TForm1> form;
  TempFolder folder;
};

}  // namespace filemap::app::testing
