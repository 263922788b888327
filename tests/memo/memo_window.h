// A window with the large view in a scrolled window, as the memo holds it, over a document and
// its Editor; keys and clicks come through the X server.
#pragma once

#include <gtkmm/adjustment.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>

#include <string>
#include <string_view>

#include "document/document.h"
#include "editing/editor.h"
#include "memo/large/large_view.h"
#include "memo/large/text.h"
#include "tests/support/x_input.h"

namespace filemap::memo::testing {

using filemap::testing::Button;
using filemap::testing::click_at;
using filemap::testing::drag;
using filemap::testing::focus_window;
using filemap::testing::kControl;
using filemap::testing::kNoModifier;
using filemap::testing::kShift;
using filemap::testing::release_button;
using filemap::testing::settle_frames;
using filemap::testing::turn_wheel;
using filemap::testing::WidgetPoint;

class MemoWindow {
 public:
  MemoWindow(text::Encoding encoding, std::string_view bytes, int width = 273, int height = 305);
  MemoWindow(const MemoWindow&) = delete;
  MemoWindow& operator=(const MemoWindow&) = delete;
  ~MemoWindow();

  [[nodiscard]] std::string bytes() const;
  [[nodiscard]] Gtk::Widget& widget() { return view.widget(); }
  [[nodiscard]] large::LargeText& text() { return view.text(); }
  [[nodiscard]] Glib::RefPtr<Gtk::Adjustment> vadjustment() { return scrolled.get_vadjustment(); }
  void resize(int width, int height);
  void key(unsigned keysym, unsigned modifiers = 0);
  void type(std::string_view utf8);

  document::Document document;
  editing::Editor editor{document};
  Gtk::Window window;
  Gtk::ScrolledWindow scrolled;
  LargeView view{document, editor};
};

}  // namespace filemap::memo::testing
