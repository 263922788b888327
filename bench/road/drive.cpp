#include <unistd.h>

#include "app/resources.h"
#include "road/road.h"

namespace filemap::bench::road {

using namespace std::chrono_literals;

void timed(FrameWatch& frames, const std::string& step, const std::function<void()>& click) {
  begin_step(step, 0s);
  const auto start = Clock::now();
  click();
  // Before the frame, which may keep the main loop for a long time.
  report(step + ".call", ms_between(start, Clock::now()));
  const auto painted = frames.next_frame();
  report(step + ".frame", ms_between(start, painted));
}

void settle(const Clicks& clicks) {
  if (clicks.settle) {
    clicks.settle();
  }
}

void show_window(Gtk::Application& application, Gtk::Window& window) {
  application.add_window(window);
  window.present();
  if (!run_until([&] { return window.get_mapped(); }, 20s)) {
    fail("the window was not mapped");
  }
}

void drive(Gtk::Window& window, const Scenario& scenario, const Clicks& clicks) {
  FrameWatch frames(window);
  frames.next_frame();
  // GTK falls back to another renderer where the display has no GL.
  report_text("renderer", G_OBJECT_TYPE_NAME(gtk_native_get_renderer(GTK_NATIVE(window.gobj()))));
  // What the start left to do (fonts, styles, the first layout) is done before the first click.
  run_for(300ms);
  timed(frames, "show", clicks.show);
  settle(clicks);
  report("characters", clicks.characters());
  report("width", clicks.view().get_width());
  report("height", clicks.view().get_height());
  if (scenario.stall_watch.count() > 0) {
    begin_step("stall", scenario.stall_watch);
    report("stall", longest_stall(scenario.stall_watch));
  }
  if (scenario.shape == Shape::kOneLine) {
    return;
  }
  if (clicks.before_upper) {
    clicks.before_upper();
  }
  timed(frames, "upper", clicks.upper);
  settle(clicks);
  if (clicks.before_save) {
    clicks.before_save();
  }
  timed(frames, "save", clicks.save);
}

void run_scenario(const Scenario& scenario) {
  const auto application = Gtk::Application::create("org.filemap.Filemap.WindowRoad",
                                                    Gio::Application::Flags::NON_UNIQUE);
  application->signal_startup().connect([] { app::install_application_resources(); });
  application->signal_activate().connect([&] {
    if (scenario.side == Side::kOurs) {
      drive_form(*application, scenario);
    } else if (scenario.side == Side::kBareFloor) {
      drive_bare_floor(scenario);
    } else {
      drive_floor(*application, scenario);
    }
    report("done", 0);
    // Tearing down a text view of 100 MB takes seconds and measures nothing; the parent has
    // every figure and takes the peak memory from the exit.
    ::_exit(0);
  });
  application->run();
  fail("the application ended before the scenario");
}

}  // namespace filemap::bench::road
