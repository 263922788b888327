// The toolkit's floor: a fresh text view like the memo (size, wrapping, margins, style classes),
// handed the same UTF-8 text straight through GTK's C calls. What each click must at least cost
// on GTK: the text into the buffer; for a case button the text out of it and back in; for the
// save button the text out of it, one pwrite(2) of the file's new bytes and one fdatasync(2), as a
// save is on the device when it returns. Everything the floor needs besides is made before its
// click, untimed, and held no longer than our side holds it.
#include <fcntl.h>
#include <unistd.h>

#include <gtkmm/scrolledwindow.h>
#include <gtkmm/textview.h>

#include "mapping/unique_fd.h"
#include "road/road.h"
#include "text/codec.h"
#include "text/detail/byte_forms.h"

namespace filemap::bench::road {
namespace {

std::string read_file(const std::string& path) {
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  const off_t size = fd ? ::lseek(fd.get(), 0, SEEK_END) : -1;
  std::string bytes(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
  if (size < 0 || ::pread(fd.get(), bytes.data(), bytes.size(), 0) != size) {
    fail("cannot read " + path);
  }
  return bytes;
}

void set_text(GtkTextBuffer* buffer, std::string& text) {
  gtk_text_buffer_set_text(buffer, text.data(), static_cast<int>(text.size()));
  std::string().swap(text);
}

void get_text(GtkTextBuffer* buffer) {
  GtkTextIter start;
  GtkTextIter end;
  gtk_text_buffer_get_bounds(buffer, &start, &end);
  g_free(gtk_text_buffer_get_text(buffer, &start, &end, TRUE));
}

// Form1 has drawn its captions in the memo's font before the first click, so the glyphs of the
// text are mostly rasterized already. The bare view draws the file's first lines once, and
// empties itself again, so that its first frame is not charged for them either.
void warm_glyphs(GtkTextBuffer* buffer, const std::string& text) {
  constexpr std::size_t kSample = 8 << 10;
  std::string sample = text.substr(0, kSample);
  // Whole characters only.
  while (!sample.empty() &&
         !g_utf8_validate(sample.data(), static_cast<gssize>(sample.size()), nullptr)) {
    sample.pop_back();
  }
  set_text(buffer, sample);
  run_for(std::chrono::milliseconds(300));
  gtk_text_buffer_set_text(buffer, "", 0);
}

}  // namespace

void drive_floor(Gtk::Application& application, const Scenario& scenario) {
  const std::string& path = scenario.path;
  Gtk::Window window;
  window.add_css_class("form");
  Gtk::ScrolledWindow scroller;
  scroller.add_css_class("memo");
  scroller.set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::ALWAYS);
  scroller.set_overlay_scrolling(false);
  scroller.set_has_frame(true);
  scroller.set_size_request(273, 305);
  Gtk::TextView view;
  view.set_wrap_mode(Gtk::WrapMode::WORD_CHAR);
  view.set_accepts_tab(false);
  view.set_left_margin(2);
  view.set_right_margin(2);
  // On the road the memo never has the keyboard focus (Edit1 or the clicked button has it). A
  // focused text view makes GTK's accessibility layer send every inserted text over D-Bus (here
  // set_text of 10 MB took 230 ms instead of 130 ms).
  view.set_focusable(false);
  scroller.set_child(view);
  window.set_child(scroller);
  GtkTextBuffer* buffer = view.get_buffer()->gobj();
  // With no undo history at all: the cheapest way GTK takes a whole text.
  gtk_text_buffer_set_enable_undo(buffer, FALSE);
  show_window(application, window);

  text::Decoded shown = text::decode(read_file(path));
  warm_glyphs(buffer, shown.utf8);
  const text::Encoding encoding = shown.encoding;
  std::string upper;
  std::string bytes;
  const UniqueFd file(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
  if (!file) {
    fail("cannot open " + path);
  }
  Clicks clicks;
  clicks.show = [&] { set_text(buffer, shown.utf8); };
  clicks.before_upper = [&] {
    upper = text::decode(read_file(path)).utf8;
    (void)text::to_upper_text(upper, encoding);
  };
  clicks.upper = [&] {
    get_text(buffer);
    set_text(buffer, upper);
  };
  clicks.before_save = [&] {
    bytes = read_file(path);
    text::to_upper(bytes, encoding);
  };
  clicks.save = [&] {
    get_text(buffer);
    if (::pwrite(file.get(), bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()) ||
        ::fdatasync(file.get()) != 0) {
      fail("cannot write " + path);
    }
  };
  clicks.characters = [&] { return gtk_text_buffer_get_char_count(buffer); };
  clicks.view = [&]() -> Gtk::Widget& { return view; };
  drive(window, scenario, clicks);
}

}  // namespace filemap::bench::road
