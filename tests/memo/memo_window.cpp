/*
 * Shows the view in a focused window and lets its frames settle, so that a test can send input as
 * soon as the constructor returns.
 */
#include "tests/memo/memo_window.h"

#include "tests/support/main_loop.h"

namespace filemap::memo::testing {

MemoWindow::MemoWindow(text::Encoding encoding, std::string_view bytes, int width, int height)
    : document(document::Document::from_bytes(encoding, bytes)) {
  scrolled.set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::ALWAYS);
  scrolled.set_child(view.widget());
  window.set_child(scrolled);
  window.set_default_size(width, height);
  view.show_anew();
  window.present();
  filemap::testing::run_until([this] { return widget().get_height() > 0; });
  focus_window(window);
  view.widget().grab_focus();
  settle_frames();
}

MemoWindow::~MemoWindow() {
  // Hidden and flushed here, while the view, editor and document still exist for whatever events
  // are handled.
  window.set_visible(false);
  filemap::testing::flush_events();
}

std::string MemoWindow::bytes() const {
  return document.text(0, document.size_bytes());
}

void MemoWindow::resize(int width, int height) {
  window.set_default_size(width, height);
  // Only the width is waited for: when the height alone changes this holds already, and
  // settle_frames does the waiting.
  filemap::testing::run_until([&] { return window.get_width() == width; });
  settle_frames();
}

void MemoWindow::key(unsigned keysym, unsigned modifiers) {
  filemap::testing::press_key(window, keysym, modifiers);
}

void MemoWindow::type(std::string_view utf8) {
  filemap::testing::type_text(window, utf8);
}

}  // namespace filemap::memo::testing
