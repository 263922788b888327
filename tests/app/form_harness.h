// Drives a real Form1 on the test's X display: what the fixture does through GTK alone, and a
// user's keys through the X server where a test needs them.
#pragma once

#include <string>
#include <string_view>

#include "form_fixture.h"
#include "tests/support/x_input.h"

namespace filemap::app::testing {

using filemap::testing::Button;
using filemap::testing::click_at;
using filemap::testing::drag;
using filemap::testing::focus_window;
using filemap::testing::kControl;
using filemap::testing::kNoModifier;
using filemap::testing::kShift;
using filemap::testing::Modifiers;
using filemap::testing::move_pointer;
using filemap::testing::press_button;
using filemap::testing::press_closing_key;
using filemap::testing::press_key;
using filemap::testing::release_button;
using filemap::testing::screen_box;
using filemap::testing::ScreenBox;
using filemap::testing::settle_frames;
using filemap::testing::turn_wheel;
using filemap::testing::type_text;
using filemap::testing::WidgetPoint;

// The test program's title, made from its executable's name as the program's own is.
inline constexpr char kTitle[] = "app_tests";

// Expects exactly one box open, showing this text (and this icon, or none) the way the program's
// boxes do; closes it.
inline void expect_box(std::string_view text, std::string_view icon = "") {
  expect_titled_box(kTitle, text, icon);
}

class FormTest : public FormFixture {
 protected:
  // The text put on the clipboard and pasted at the memo's end with real keys (Ctrl+End,
  // Ctrl+V); waits until the paste has reached the memo.
  void paste_at_end(const std::string& utf8);
};

}  // namespace filemap::app::testing
