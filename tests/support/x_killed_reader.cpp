#include "tests/support/x_killed_reader.h"

#include <glib.h>
#include <sys/wait.h>

#include <array>
#include <chrono>
#include <csignal>
#include <optional>

#include "tests/support/main_loop.h"
#include "tests/support/x11_handles.h"

namespace filemap::testing {
namespace {

// What this process sees of one xclip's reading: the X server tells it of every change of the
// property it writes into, which xclip names XCLIP_OUT.
struct Watch {
  Atom property;
  std::optional<KillPoint> kill_at;
  int set = 0;
  int taken = 0;
  GPid pid = 0;
  bool killed = false;
  bool exited = false;
  int wait_status = 0;
};

// Killed at once, while this process is still inside that step of the transfer.
void kill_reader(Watch& watch) {
  if (!watch.killed) {
    kill(watch.pid, SIGKILL);
    watch.killed = true;
  }
}

gboolean note_property(GdkDisplay* /*display*/, const XEvent* event, gpointer data) {
  auto* watch = static_cast<Watch*>(data);
  if (event->type != PropertyNotify || event->xproperty.atom != watch->property) {
    return FALSE;
  }
  if (event->xproperty.state == PropertyDelete) {
    ++watch->taken;
  } else {
    ++watch->set;
  }
  if (watch->kill_at && !watch->kill_at->at_request && watch->set > 0 &&
      watch->taken >= watch->kill_at->taken) {
    kill_reader(*watch);
  }
  return FALSE;
}

// GTK's clipboard answers a request without handing the event on: it is seen before the handlers.
gboolean note_request(GSignalInvocationHint* /*hint*/, guint /*n_values*/, const GValue* values,
                      gpointer data) {
  if (static_cast<const XEvent*>(g_value_get_pointer(&values[1]))->type == SelectionRequest) {
    kill_reader(*static_cast<Watch*>(data));
  }
  return TRUE;
}

// Runs xclip to its end, or to its kill at `kill_at`; the watch as it ended, or nullopt when xclip
// could not be started or did not end by the bound.
std::optional<Watch> run_reader(GdkDisplay* display, const std::string& selection,
                                std::optional<KillPoint> kill_at) {
  Watch watch{.property = XInternAtom(x_display_of(display), "XCLIP_OUT", False),
              .kill_at = kill_at};
  const guint xevent = g_signal_lookup("xevent", G_OBJECT_TYPE(display));
  const gulong noting = g_signal_connect(display, "xevent", G_CALLBACK(note_property), &watch);
  const gulong requests = kill_at && kill_at->at_request
                              ? g_signal_add_emission_hook(xevent, 0, note_request, &watch, nullptr)
                              : 0;
  const auto stop_noting = [&] {
    g_signal_handler_disconnect(display, noting);
    if (requests != 0) {
      g_signal_remove_emission_hook(xevent, requests);
    }
  };
  std::array<const char*, 5> argv{"xclip", "-o", "-selection", selection.c_str(), nullptr};
  if (g_spawn_async(nullptr, const_cast<char**>(argv.data()), nullptr,
                    static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                                             G_SPAWN_STDOUT_TO_DEV_NULL),
                    nullptr, nullptr, &watch.pid, nullptr) == FALSE) {
    stop_noting();
    return std::nullopt;
  }
  const guint child = g_child_watch_add(
      watch.pid,
      [](GPid pid, int status, gpointer data) {
        auto* ended = static_cast<Watch*>(data);
        ended->exited = true;
        ended->wait_status = status;
        g_spawn_close_pid(pid);
      },
      &watch);
  const bool ended = run_until([&] { return watch.exited; }, std::chrono::minutes(1));
  stop_noting();
  if (!ended) {
    g_source_remove(child);
    kill(watch.pid, SIGKILL);
    waitpid(watch.pid, nullptr, 0);
    return std::nullopt;
  }
  return watch;
}

}  // namespace

int values_taken_in_a_whole_read(GdkDisplay* display, const std::string& selection) {
  const std::optional<Watch> watch = run_reader(display, selection, std::nullopt);
  if (!watch || !g_spawn_check_wait_status(watch->wait_status, nullptr)) {
    return 0;
  }
  return watch->taken;
}

bool kill_reader_at(GdkDisplay* display, const std::string& selection, KillPoint point) {
  const std::optional<Watch> watch = run_reader(display, selection, point);
  return watch && watch->killed && WIFSIGNALED(watch->wait_status);
}

}  // namespace filemap::testing
