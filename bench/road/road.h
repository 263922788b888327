// The window's road: the real Form1 driven under a display, click by click, beside GTK's bare text
// view given the same text. A parent process writes the files and runs each scenario in a child
// of its own (so that peak memory does not mix); the children report "key value" lines.
#pragma once

#include <gtkmm/application.h>
#include <gtkmm/window.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/support.h"
#include "tests/support/main_loop.h"

namespace filemap::app {
class TForm1;
}

namespace filemap::bench::road {

using Clock = std::chrono::steady_clock;

[[nodiscard]] double ms_between(Clock::time_point from, Clock::time_point to);
// The value that a share `p` (0 < p <= 1) of the times is at or below; none empty.
[[nodiscard]] double percentile(std::vector<double> ms, double p);

// What a file holds: ordinary lines (mostly 60 to 100 characters, 69 on average), or one line
// with no break at all.
enum class Shape { kLines, kOneLine };

[[nodiscard]] std::string road_text(Lines kind, Shape shape, std::size_t size);

// --- Inside a child, on the main loop of its GTK application.

// Paints of one window's frame clock.
class FrameWatch {
 public:
  explicit FrameWatch(Gtk::Widget& window);  // realized
  ~FrameWatch();
  FrameWatch(const FrameWatch&) = delete;
  FrameWatch& operator=(const FrameWatch&) = delete;

  // Asks for a frame and runs the main loop until a frame begun after this call is painted; when
  // it ends.
  Clock::time_point next_frame();
  // Runs the main loop until the clock has begun no frame for two of its intervals, so that the
  // next frame asked for begins at once rather than on the beat of frames painted before.
  void wait_until_at_rest();

 private:
  static void before_paint(GdkFrameClock*, gpointer self);
  static void after_paint(GdkFrameClock*, gpointer self);

  Gtk::Widget& window_;
  GdkFrameClock* clock_;
  bool armed_ = false;
  bool started_ = false;
  std::optional<Clock::time_point> painted_;
  Clock::time_point last_begun_ = Clock::now();
};

using filemap::testing::click;
using filemap::testing::run_until;

void run_for(std::chrono::milliseconds span);
// The largest delay of a 20 ms timer past its due time, while the main loop runs for the span.
[[nodiscard]] double longest_stall(std::chrono::milliseconds span);

// The longest time between two firings of a 1 ms timer while it lives.
class GapWatch {
 public:
  GapWatch();
  ~GapWatch();
  GapWatch(const GapWatch&) = delete;
  GapWatch& operator=(const GapWatch&) = delete;

  [[nodiscard]] double longest_ms() const;

 private:
  static gboolean tick(gpointer self);

  Clock::time_point last_ = Clock::now();
  double longest_ms_ = 0;
  guint id_;
};

// This process's anonymous resident memory (RssAnon).
[[nodiscard]] double rss_anon_mb();

// The file's pages into the page cache (read through, untimed), or out of it: written back first,
// so that none is dirty, then dropped (posix_fadvise POSIX_FADV_DONTNEED), so that the next read
// comes from the device.
void load_file_pages(const std::string& path);
void drop_file_pages(const std::string& path);

// To the parent. A step taking longer than its own length plus the parent's bound is cut there.
void report(std::string_view key, double value);
void report_text(std::string_view key, std::string_view text);
void begin_step(std::string_view step, std::chrono::seconds own_length);
[[noreturn]] void fail(std::string_view why);

// GTK's text view is the floor up to 100 MB; above that it takes minutes and gigabytes, and the
// floor is the bare system call or copy each click cannot do without.
enum class Side { kOurs, kFloor, kBareFloor };

// The road behind the first frame: a click whose work goes on behind its first frame (TMemo::busy
// until it is all done), one part a child. Our side: DoMap hot and cold; DoMap with keys, Ctrl+End
// and the main loop watched during its copy; DoMap clicked again during its copy; pastes into
// the whole text, the program's own copy and another program's; a case button.
// The floor: the bare one, with a cold read(2) besides.
enum class Behind { kNone, kMap, kCopy, kAgain, kPaste, kUpper, kLower };

struct Scenario {
  Side side;
  Shape shape;
  std::string path;
  std::chrono::seconds stall_watch;  // after the text appears; none when zero
  // Our side on the long road: memory, the main loop while a user scrolls, jumps, drags, types and
  // resizes, and each typed key to its frame.
  bool long_road = false;
  Behind behind = Behind::kNone;
};

// Runs one scenario and ends the process.
[[noreturn]] void run_scenario(const Scenario& scenario);

// The scenario's clicks; each is timed from its start to the first frame painted after it.
struct Clicks {
  std::function<void()> show;  // the file's text into the view
  std::function<void()> upper;
  std::function<void()> save;
  std::function<void()> lower;  // given on the road behind the first frame
  // Untimed, where given: until the work the click left behind its first frame has ended, so
  // that what follows is measured on its own.
  std::function<void()> settle;
  std::function<void()> before_upper;  // untimed, where given
  std::function<void()> before_save;   // untimed, where given
  std::function<int()> characters;     // in the view now
  std::function<Gtk::Widget&()> view;  // the text view now, whose size the parent compares
};
// Presents the window and runs the main loop until it is on the screen.
void show_window(Gtk::Application& application, Gtk::Window& window);
void drive(Gtk::Window& window, const Scenario& scenario, const Clicks& clicks);
// Times a click from its start to the first frame painted after it returned.
void timed(FrameWatch& frames, const std::string& step, const std::function<void()>& click);
void settle(const Clicks& clicks);

void drive_form(Gtk::Application& application, const Scenario& scenario);
// The form's file mapped and not yet shown.
void drive_long_road(app::TForm1& form, const Scenario& scenario, const Clicks& clicks);
// The form's file mapped and not yet shown.
void drive_behind_road(app::TForm1& form, const Scenario& scenario, const Clicks& clicks);
void drive_floor(Gtk::Application& application, const Scenario& scenario);
// One read(2) of the file into fresh memory, one memcpy of its size into fresh memory, one
// write(2) and fdatasync(2) of its bytes to a new file beside it: the best of a few of each. On
// the road behind the first frame, a cold read(2) instead of the write.
void drive_bare_floor(const Scenario& scenario);

// --- In the parent.

struct ChildRun {
  std::map<std::string, double> values;
  std::map<std::string, std::string> texts;
  std::map<std::string, double> cut;  // step -> ms it had run when the child was stopped
  double peak_rss_mb = 0;
  std::string failure;
};

// Runs this program again with the arguments; a step that outlasts its own length by `bound` is
// cut and the child stopped.
[[nodiscard]] ChildRun run_child(const std::vector<std::string>& arguments,
                                 std::chrono::seconds bound);

}  // namespace filemap::bench::road
