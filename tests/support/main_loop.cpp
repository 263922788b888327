#include "tests/support/main_loop.h"

#include <glibmm/main.h>

namespace filemap::testing {

void flush_events() {
  while (g_main_context_pending(nullptr)) {
    g_main_context_iteration(nullptr, FALSE);
  }
}

bool run_until(const std::function<bool()>& condition, std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  // Wakes the loop now and then, so that the deadline and a condition met outside it are seen.
  auto tick = Glib::signal_timeout().connect([] { return true; }, 10);
  while (!condition() && std::chrono::steady_clock::now() < deadline) {
    g_main_context_iteration(nullptr, TRUE);
  }
  tick.disconnect();
  return condition();
}

void click(Gtk::Button& button) {
  g_signal_emit_by_name(button.gobj(), "clicked");
}

}  // namespace filemap::testing
