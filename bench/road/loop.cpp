/*
 * Measures how the GTK main loop behaves on one steady clock: when a frame is painted, and how
 * late timers fire. The waits iterate the default main context themselves, so GLib callbacks run
 * inside them and write the state the waits poll. Callbacks get a raw pointer to their watch, so
 * each watch must outlive its handlers or timer.
 */
#include <glib.h>

#include <algorithm>
#include <cmath>

#include "road/road.h"

namespace filemap::bench::road {
namespace {

constexpr auto kStallPeriod = std::chrono::milliseconds(20);
// The frame interval where the clock gives none.
constexpr gint64 kSixtyHertzUs = 16667;
// A window comes to rest within a CSS transition's time; an animation that goes on is a fault.
constexpr auto kRestBound = std::chrono::seconds(5);

}  // namespace

double ms_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// Nearest rank on a sorted copy: for 100 times and p = 0.5, ceil(50) - 1 picks index 49. An empty
// list or p = 0 would index out of range.
double percentile(std::vector<double> ms, double p) {
  std::sort(ms.begin(), ms.end());
  return ms[static_cast<std::size_t>(std::ceil(p * static_cast<double>(ms.size()))) - 1];
}

FrameWatch::FrameWatch(Gtk::Widget& window)
    : window_(window), clock_(gtk_widget_get_frame_clock(window.gobj())) {
  if (clock_ == nullptr) {
    fail("the window has no frame clock");
  }
  g_signal_connect(clock_, "before-paint", G_CALLBACK(before_paint), this);
  g_signal_connect(clock_, "after-paint", G_CALLBACK(after_paint), this);
}

FrameWatch::~FrameWatch() {
  g_signal_handlers_disconnect_by_data(clock_, this);
}

Clock::time_point FrameWatch::next_frame() {
  armed_ = true;
  // Cleared so that a frame already under way cannot count: its after-paint finds started_ false.
  started_ = false;
  painted_.reset();
  // A click that changes nothing on screen (save) would otherwise leave the clock idle.
  window_.queue_draw();
  while (!painted_) {
    g_main_context_iteration(nullptr, TRUE);
  }
  armed_ = false;
  return *painted_;
}

void FrameWatch::wait_until_at_rest() {
  gint64 interval_us = 0;
  gint64 presentation_us = 0;
  gdk_frame_clock_get_refresh_info(clock_, gdk_frame_clock_get_frame_time(clock_), &interval_us,
                                   &presentation_us);
  // At 60 Hz this is 2 * 16667 us, about 33 ms without a new frame.
  const auto rest = 2 * std::chrono::microseconds(interval_us > 0 ? interval_us : kSixtyHertzUs);
  if (!run_until([&] { return Clock::now() - last_begun_ >= rest; }, kRestBound)) {
    fail("the window kept painting frames, with nothing asked of it");
  }
}

void FrameWatch::before_paint(GdkFrameClock*, gpointer self) {
  auto& watch = *static_cast<FrameWatch*>(self);
  watch.started_ = watch.armed_;
  // Recorded for unarmed frames too, since wait_until_at_rest() counts from any frame.
  watch.last_begun_ = Clock::now();
}

void FrameWatch::after_paint(GdkFrameClock*, gpointer self) {
  auto& watch = *static_cast<FrameWatch*>(self);
  if (watch.started_ && !watch.painted_) {
    watch.painted_ = Clock::now();
  }
}

void run_for(std::chrono::milliseconds span) {
  run_until([] { return false; }, span);
}

double longest_stall(std::chrono::milliseconds span) {
  struct Watch {
    Clock::time_point due;
    Clock::time_point end;
    double worst_ms = 0;
    bool done = false;
  };
  const auto start = Clock::now();
  // Lives on this stack; the loop below returns only after the callback has set done and removed
  // its timer.
  Watch watch{start + kStallPeriod, start + span};
  g_timeout_add(
      kStallPeriod.count(),
      [](gpointer data) {
        auto& w = *static_cast<Watch*>(data);
        const auto now = Clock::now();
        // A firing 50 ms after the last one is 30 ms late.
        w.worst_ms = std::max(w.worst_ms, ms_between(w.due, now));
        // GLib sets the next firing a period after this one, not after the missed one.
        w.due = now + kStallPeriod;
        w.done = now >= w.end;
        return gboolean{w.done ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE};
      },
      &watch);
  while (!watch.done) {
    g_main_context_iteration(nullptr, TRUE);
  }
  return watch.worst_ms;
}

GapWatch::GapWatch() : id_(g_timeout_add(1, tick, this)) {}

GapWatch::~GapWatch() {
  g_source_remove(id_);
}

double GapWatch::longest_ms() const {
  // Includes the gap still open, which no tick has recorded yet if the loop has been blocked until
  // now.
  return std::max(longest_ms_, ms_between(last_, Clock::now()));
}

gboolean GapWatch::tick(gpointer self) {
  auto& watch = *static_cast<GapWatch*>(self);
  const auto now = Clock::now();
  watch.longest_ms_ = std::max(watch.longest_ms_, ms_between(watch.last_, now));
  watch.last_ = now;
  return G_SOURCE_CONTINUE;
}

}  // namespace filemap::bench::road
