/*
 * Starts xclip as a rival owner of a selection, feeds it the text through a pipe and waits until
 * both the X server and GDK show the change. The change counter is connected before xclip starts,
 * so no change is missed, and disconnected before the constructor returns, because it points to a
 * local. The child lives until the destructor kills and reaps it, even when ownership was never
 * reached.
 */
#include "tests/support/x_selection_owner.h"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>

#include "tests/support/main_loop.h"
#include "tests/support/x11_handles.h"

namespace filemap::testing {

SelectionOwner::SelectionOwner(GdkDisplay* display, const std::string& selection,
                               const std::string& text) {
  GdkClipboard* clipboard = selection == "primary" ? gdk_display_get_primary_clipboard(display)
                                                   : gdk_display_get_clipboard(display);
  Display* x_display = x_display_of(display);
  const Atom atom = XInternAtom(x_display, selection == "primary" ? "PRIMARY" : "CLIPBOARD", False);
  const ::Window owner_before = XGetSelectionOwner(x_display, atom);
  // GDK's offer changes after the new owner's; a change counted from here is the new owner's.
  int changes = 0;
  const gulong watch = g_signal_connect_swapped(
      clipboard, "changed", G_CALLBACK(+[](int* count) { ++*count; }), &changes);
  std::array<const char*, 6> argv{"xclip",           "-i",   "-quiet", "-selection",
                                  selection.c_str(), nullptr};
  int input = -1;
  if (g_spawn_async_with_pipes(
          nullptr, const_cast<char**>(argv.data()), nullptr,
          static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                                   G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
          nullptr, nullptr, &pid_, &input, nullptr, nullptr, nullptr) != FALSE) {
    // xclip reads all of it before it takes the selection.
    bool written = true;
    for (std::size_t at = 0; written && at < text.size();) {
      // A write may take only part: if 65536 of 100000 bytes go, the next starts at 65536 with
      // 34464 left.
      const ssize_t wrote = write(input, text.data() + at, text.size() - at);
      written = wrote > 0;
      at += written ? static_cast<std::size_t>(wrote) : 0;
    }
    // The end of input tells xclip that the text is complete; with the pipe open it would go on
    // reading.
    close(input);
    owns_ = written && run_until([&] {
              // The server can name the new owner before GDK has learned its formats, so the owner
              // alone is not enough for a paste to work.
              const ::Window owner = XGetSelectionOwner(x_display, atom);
              return owner != None && owner != owner_before && changes > 0 &&
                     gdk_clipboard_is_local(clipboard) == FALSE &&
                     gdk_content_formats_contain_mime_type(gdk_clipboard_get_formats(clipboard),
                                                           "text/plain;charset=utf-8") != FALSE;
            });
  }
  g_signal_handler_disconnect(clipboard, watch);
}

SelectionOwner::~SelectionOwner() {
  if (pid_ != 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    g_spawn_close_pid(pid_);
  }
}

}  // namespace filemap::testing
