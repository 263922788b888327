// A long text shown before all of it is there: the rest of a file's text copied on a thread of
// its own while the window goes on.
#include <gdkmm/display.h>
#include <gdkmm/frameclock.h>
#include <glibmm/main.h>

#include <cmath>
#include <new>
#include <utility>

#include "memo/barrier.h"
#include "memo/large/large_view.h"
#include "memo/memo.h"

namespace filemap::memo {
namespace {

// From the length at which the own view takes a text, its work goes behind the first frame:
// copied before the click returned, 10 MB held its first frame back twice as long as 1 GB's.
constexpr std::size_t kInPartFrom = TMemo::kSmallTextBelow;
// Work that goes on longer than this shows the busy pointer over the memo.
constexpr unsigned kBusySignAfterMs = 200;
// When no frame has been painted by then, the work starts anyway.
constexpr unsigned kLaunchAtTheLatestMs = 50;

}  // namespace

bool TMemo::shows_in_part(std::size_t text_bytes) const {
  return text_bytes >= kInPartFrom && text_bytes >= choice_.small_text_below;
}

void TMemo::show_in_part(document::Document first, Rest rest,
                         std::function<void(std::exception_ptr)> done) {
  drop_work();
  std::swap(document_, first);
  try {
    // The first part alone would suit GTK's view; the whole text will not.
    show_whole_text(ViewKind::kLarge);
  } catch (const std::bad_alloc&) {
    std::swap(document_, first);
    throw;
  }
  before_rest_.emplace(std::move(first));
  large_->wait_for_rest([this] { finish_work(); });
  auto arrived = std::make_shared<std::optional<document::Document>>();
  start_work([rest = std::move(rest),
              arrived](const std::atomic<bool>& stop) { arrived->emplace(rest(stop)); },
             [this, arrived, done = std::move(done)](std::exception_ptr error) {
               if (!error) {
                 try {
                   add_rest(std::move(**arrived));
                 } catch (...) {
                   error = std::current_exception();
                 }
               }
               if (error) {
                 std::swap(document_, *before_rest_);
                 show_whole_text();
               }
               before_rest_.reset();
               // What the rest came from is known before clicks that waited for it run.
               done(error);
               end_work();
             });
}

void TMemo::add_rest(document::Document rest) {
  const std::size_t old_size = document_.size_bytes();
  const text::Encoding old_encoding = document_.encoding();
  document_.append(std::move(rest));
  large_->show_appended(old_size, document_.encoding() != old_encoding);
}

void TMemo::set_work_gate(std::function<void(const std::atomic<bool>&)> gate) {
  work_gate_ = std::move(gate);
}

void TMemo::start_work(std::function<void(const std::atomic<bool>&)> work,
                       std::function<void(std::exception_ptr)> finish) {
  busy_ = true;
  busy_sign_ = Glib::signal_timeout().connect(
      [this] {
        barrier("memo: busy sign", [&] { show_busy(true); });
        return false;
      },
      kBusySignAfterMs);
  auto released = std::make_shared<std::atomic<bool>>(false);
  released_ = released;
  launch_ = [this, released, work = std::move(work), finish = std::move(finish)]() mutable {
    work_ = std::make_unique<Background>(
        [gate = work_gate_, released, work = std::move(work)](const std::atomic<bool>& stop) {
          if (gate) {
            gate(*released);
          }
          if (!stop) {
            work(stop);
          }
        },
        std::move(finish));
  };
  // The work's threads would slow the first frame, which shows what is there already: they
  // start once it is painted, or soon in any case (a window out of sight paints no frame).
  const auto start = [this] { barrier("memo: work starts", [&] { launch_work(); }); };
  if (const Glib::RefPtr<Gdk::FrameClock> clock = get_frame_clock()) {
    first_frame_ = clock->signal_paint().connect(start, true);
  }
  launch_at_the_latest_ = Glib::signal_timeout().connect(
      [start] {
        start();
        return false;
      },
      kLaunchAtTheLatestMs);
}

void TMemo::launch_work() {
  first_frame_.disconnect();
  launch_at_the_latest_.disconnect();
  if (launch_) {
    const std::function<void()> launch = std::move(launch_);
    launch_ = nullptr;
    launch();
  }
}

void TMemo::finish_work() {
  if (!busy_) {
    return;
  }
  // The main loop takes no event until the work is done: the pointer says so first. The
  // events that come meanwhile wait in the display's queue, in the order they came.
  show_busy(true);
  if (const Glib::RefPtr<Gdk::Display> display = get_display()) {
    display->flush();
  }
  // GTK takes the events that waited before its next frame lays the window out: a click on a
  // view put in since the last frame would find no view there.
  lay_out_view_now();
  launch_work();
  *released_ = true;
  // Its result ends the work, and with it work_: the Background stays until it is done.
  const std::unique_ptr<Background> work = std::move(work_);
  if (work != nullptr) {
    work->finish_now();
  }
}

void TMemo::run_in_order(std::function<void()> action, bool needs_whole) {
  if (input_queue_.holding()) {
    input_queue_.hold([this, action = std::move(action), needs_whole] {
      if (needs_whole) {
        finish_work();
      }
      action();
    });
    return;
  }
  if (needs_whole) {
    finish_work();
  }
  action();
}

void TMemo::lay_out_view_now() {
  GtkWidget* const memo = GTK_WIDGET(gobj());
  GtkWidget* const parent = gtk_widget_get_parent(memo);
  graphene_rect_t bounds;
  if (view_->widget().get_width() > 0 || !get_mapped() || parent == nullptr ||
      !gtk_widget_compute_bounds(memo, parent, &bounds)) {
    return;
  }
  // The memo is allocated anew where it is, so that the scrolled window places the view as its
  // next frame would; GTK asks a widget to be measured before it is allocated.
  const GtkAllocation allocation{
      static_cast<int>(std::lround(bounds.origin.x)) - get_margin_start(),
      static_cast<int>(std::lround(bounds.origin.y)) - get_margin_top(),
      static_cast<int>(std::lround(bounds.size.width)) + get_margin_start() + get_margin_end(),
      static_cast<int>(std::lround(bounds.size.height)) + get_margin_top() + get_margin_bottom()};
  int minimum = 0;
  int natural = 0;
  gtk_widget_measure(memo, GTK_ORIENTATION_HORIZONTAL, -1, &minimum, &natural, nullptr, nullptr);
  gtk_widget_measure(memo, GTK_ORIENTATION_VERTICAL, allocation.width, &minimum, &natural, nullptr,
                     nullptr);
  gtk_widget_size_allocate(memo, &allocation, -1);
}

void TMemo::show_busy(bool busy) {
  // GTK may have let go of the scrolled window already, when the memo goes.
  if (gobj() != nullptr) {
    if (busy) {
      gtk_widget_set_cursor_from_name(GTK_WIDGET(gobj()), "progress");
    } else {
      gtk_widget_set_cursor(GTK_WIDGET(gobj()), nullptr);
    }
  }
  if (large_ != nullptr) {
    large_->show_busy(busy);
  }
}

void TMemo::stop_work() {
  busy_ = false;
  first_frame_.disconnect();
  launch_at_the_latest_.disconnect();
  launch_ = nullptr;
  if (released_) {
    *released_ = true;
  }
  work_.reset();
  busy_sign_.disconnect();
  show_busy(false);
}

void TMemo::end_work() {
  stop_work();
  if (large_ != nullptr) {
    large_->text_is_whole();
  }
  if (kind_for_text() != view_kind_) {
    show_whole_text();
  }
  work_ended_.emit();
}

void TMemo::drop_work() {
  if (!busy_) {
    return;
  }
  stop_work();
  before_rest_.reset();
}

}  // namespace filemap::memo
