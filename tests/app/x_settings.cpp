#include "x_settings.h"

#include <gdkmm/display.h>
#include <gtkmm/settings.h>

#include <sys/wait.h>
#include <cmath>
#include <csignal>
#include <fstream>

#include "form_harness.h"

// After gtkmm: Xlib's macros would clash with its names.
#include "tests/support/x11_handles.h"

namespace filemap::app::testing {
namespace {

constexpr int kDefaultDpi = 96 * 1024;

int xft_dpi(double scale) {
  return static_cast<int>(std::lround(kDefaultDpi * scale));
}

void write_config(const std::string& path, int dpi) {
  std::ofstream(path) << "Xft/DPI " << dpi << '\n';
}

bool gtk_has_dpi(int dpi) {
  return run_until(
      [dpi] { return Gtk::Settings::get_default()->property_gtk_xft_dpi().get_value() == dpi; });
}

// The manager owns this selection once it serves the display's first screen.
bool manager_serves_display() {
  Display* display = filemap::testing::x_display_of(Gdk::Display::get_default()->gobj());
  const Atom selection = XInternAtom(display, "_XSETTINGS_S0", False);
  return run_until([display, selection] { return XGetSelectionOwner(display, selection) != 0; });
}

}  // namespace

XSettingsManager::XSettingsManager() : config_(folder_.path() + "/xsettingsd.conf") {
  write_config(config_, kDefaultDpi);
  Glib::spawn_async("", {FILEMAP_XSETTINGSD, "-c", config_},
                    Glib::SpawnFlags::DO_NOT_REAP_CHILD | Glib::SpawnFlags::STDOUT_TO_DEV_NULL |
                        Glib::SpawnFlags::STDERR_TO_DEV_NULL,
                    {}, &pid_);
  manager_serves_display();
}

XSettingsManager::~XSettingsManager() {
  set_text_scale(1.0);
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
  Glib::spawn_close_pid(pid_);
}

bool XSettingsManager::set_text_scale(double scale) {
  write_config(config_, xft_dpi(scale));
  // xsettingsd reads its file again on a hangup and sends what changed.
  kill(pid_, SIGHUP);
  return gtk_has_dpi(xft_dpi(scale));
}

}  // namespace filemap::app::testing
