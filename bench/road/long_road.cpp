// Our side of the long road: the text in the memo's own view at sizes GTK's cannot take, then
// what a user does with it. The main loop is watched by a 1 ms timer, each activity on its own;
// keys are real X key events, each timed to the first frame painted after the memo has it.
#include <gtkmm/adjustment.h>

#include <algorithm>
#include <random>

#include "app/unit1.h"
#include "road/road.h"

// After gtkmm: Xlib's macros would clash with its names.
#include "road/x_keyboard.h"

namespace filemap::bench::road {
namespace {

using namespace std::chrono_literals;

constexpr int kTimedKeys = 100;

// Runs each step, then the main loop for the time between steps; the longest gap meanwhile.
double longest_gap(int steps, std::chrono::milliseconds apart,
                   const std::function<void(int)>& step) {
  const GapWatch gaps;
  for (int i = 0; i < steps; ++i) {
    step(i);
    run_for(apart);
  }
  return gaps.longest_ms();
}

struct LongRoad {
  app::TForm1& form;
  FrameWatch& frames;
  XKeyboard& keyboard;
  std::mt19937_64 random{20261222};

  [[nodiscard]] const document::Document& text() const { return form.Memo1->document(); }

  // A character boundary at about `fraction` of the text.
  [[nodiscard]] std::size_t place(double fraction) const {
    const std::size_t size = text().size_bytes();
    std::size_t at = std::min(size, static_cast<std::size_t>(fraction * static_cast<double>(size)));
    while (at < size && !text().is_char_boundary(at)) {
      ++at;
    }
    return at;
  }
  double anywhere() { return std::uniform_real_distribution<double>(0, 1)(random); }

  void put_caret(std::size_t at) {
    form.Memo1->select({at, at});
    frames.next_frame();
  }

  struct KeyTimes {
    double to_memo;   // the press until the memo holds the character
    double to_frame;  // the press until the first frame painted after that
  };
  KeyTimes time_key() {
    const std::size_t before = text().size_bytes();
    const auto start = Clock::now();
    keyboard.type_letter();
    if (!run_until([&] { return text().size_bytes() != before; }, 10s)) {
      fail("a typed key did not reach the memo");
    }
    const double to_memo = ms_between(start, Clock::now());
    return {to_memo, ms_between(start, frames.next_frame())};
  }

  void activities() {
    const Glib::RefPtr<Gtk::Adjustment> scroll = form.Memo1->get_vadjustment();
    const auto last_top = [&] { return scroll->get_upper() - scroll->get_page_size(); };
    report("gap.wait", longest_gap(1, 1000ms, [](int) {}));
    // Whatever map and read left to finish behind the first frame has finished by now.
    report("rss.after", rss_anon_mb());
    report("gap.scroll", longest_gap(20, 50ms, [&](int) {
             scroll->set_value(std::min(last_top(), scroll->get_value() + scroll->get_page_size()));
           }));
    report(
        "gap.jump", longest_gap(20, 50ms, [&](int) {
          scroll->set_value(scroll->get_lower() + anywhere() * (last_top() - scroll->get_lower()));
        }));
    // A thumb dragged down a few pixels at a time, as a mouse moves at 100 Hz.
    scroll->set_value(scroll->get_lower());
    report("gap.drag", longest_gap(100, 10ms, [&](int) {
             const double pixel = (scroll->get_upper() - scroll->get_lower()) / 500;
             scroll->set_value(std::min(last_top(), scroll->get_value() + pixel));
           }));
    put_caret(place(anywhere()));
    report("gap.type", longest_gap(30, 30ms, [&](int) { keyboard.type_letter(); }));
    const int width = form.get_width();
    const int height = form.get_height();
    const int memo_width = form.Memo1->get_width();
    bool memo_resized = false;
    report("gap.resize", longest_gap(10, 100ms, [&](int step) {
             memo_resized = memo_resized || form.Memo1->get_width() != memo_width;
             const int grow = step % 2 == 0 ? 160 : 0;
             keyboard.resize(width + grow, height + grow);
           }));
    report("resize.memo", memo_resized ? 1 : 0);
  }

  void timed_keys(Shape shape) {
    std::vector<double> to_memo;
    std::vector<double> to_frame;
    for (int i = 0; i < kTimedKeys; ++i) {
      put_caret(place(shape == Shape::kOneLine ? 0.5 : anywhere()));
      run_for(20ms);
      const KeyTimes times = time_key();
      to_memo.push_back(times.to_memo);
      to_frame.push_back(times.to_frame);
    }
    report("key.p50", percentile(to_frame, 0.5));
    report("key.p99", percentile(to_frame, 0.99));
    // Where a slow key's time goes: the memo's handling, or the frame after it.
    report("key.memo.p99", percentile(to_memo, 0.99));
  }
};

}  // namespace

// Xlib names its mouse buttons Button1 to Button5, so the form's buttons are clicked through
// `clicks`, made where Xlib is not included.
void drive_long_road(app::TForm1& form, const Scenario& scenario, const Clicks& clicks) {
  FrameWatch frames(form);
  frames.next_frame();
  report_text("renderer", G_OBJECT_TYPE_NAME(gtk_native_get_renderer(GTK_NATIVE(form.gobj()))));
  XKeyboard keyboard(form);
  form.Memo1->grab_focus();
  run_for(300ms);
  report("rss.empty", rss_anon_mb());
  timed(frames, "show", clicks.show);
  settle(clicks);
  report("size", static_cast<double>(form.Memo1->document().size_bytes()));
  form.Memo1->grab_focus();
  LongRoad road{form, frames, keyboard};
  begin_step("activities", 30s);
  road.activities();
  begin_step("keys", 60s);
  road.timed_keys(scenario.shape);
  timed(frames, "upper", clicks.upper);
  settle(clicks);
  // Three more case clicks: what the text and its history keep after four is the memory figure.
  timed(frames, "lower", clicks.lower);
  settle(clicks);
  timed(frames, "upper.again", clicks.upper);
  settle(clicks);
  timed(frames, "lower.again", clicks.lower);
  settle(clicks);
  report("rss.cased", rss_anon_mb());
  timed(frames, "save", clicks.save);
}

}  // namespace filemap::bench::road
