// Form1 on the test's Wayland compositor (in_weston), driven through GTK alone: the compositor
// has no seat, so buttons are pressed through their own signals, as a screen reader's action
// presses them. A test that finds itself on another display fails at once.
#pragma once

#include <gdkmm/display.h>

#include <gdk/wayland/gdkwayland.h>

#include "tests/app/form_fixture.h"

namespace filemap::app::testing {

// The test program's title, made from its executable's name as the program's own is.
inline constexpr char kWaylandTitle[] = "wayland_tests";

class WaylandForm : public FormFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(GDK_IS_WAYLAND_DISPLAY(Gdk::Display::get_default()->gobj()))
        << "not on a Wayland display";
    FormFixture::SetUp();
    // The compositor's first configure may come after the window is mapped: the form is laid
    // out once its last control has its size.
    ASSERT_TRUE(run_until([this] { return form->Button8->get_width() > 0; }));
  }
};

}  // namespace filemap::app::testing
