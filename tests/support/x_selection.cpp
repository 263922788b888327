/*
 * Runs xclip as a child process, once to read a selection to its end and once to own one for the
 * life of an object. The reader keeps the main loop turning while it waits, since this process may
 * be the one that has to answer xclip. Its callbacks share one Reading on the caller's stack, so
 * no source that points to it may outlive the call.
 */
#include "tests/support/x_selection.h"

#include <glib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>

#include "tests/support/main_loop.h"

namespace filemap::testing {
namespace {

struct Reading {
  std::string bytes;
  bool output_ended = false;
  bool exited = false;
  int wait_status = 0;
};

gboolean take_output(GIOChannel* channel, GIOCondition /*condition*/, gpointer data) {
  auto* reading = static_cast<Reading*>(data);
  std::array<char, 65536> block{};
  // One read for each wake-up, at most 65536 bytes. After a hang-up the bytes still in the pipe
  // come first; 0 at the end, or -1 on an error, then ends the output.
  const ssize_t got = read(g_io_channel_unix_get_fd(channel), block.data(), block.size());
  if (got > 0) {
    reading->bytes.append(block.data(), static_cast<std::size_t>(got));
    return G_SOURCE_CONTINUE;
  }
  reading->output_ended = true;
  return G_SOURCE_REMOVE;
}

}  // namespace

std::optional<std::string> read_x_selection(const std::string& selection) {
  std::array<const char*, 5> argv{"xclip", "-o", "-selection", selection.c_str(), nullptr};
  GPid pid = 0;
  int output = -1;
  if (g_spawn_async_with_pipes(
          nullptr, const_cast<char**>(argv.data()), nullptr,
          static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), nullptr,
          nullptr, &pid, nullptr, &output, nullptr, nullptr) == FALSE) {
    return std::nullopt;
  }
  Reading reading;
  GIOChannel* channel = g_io_channel_unix_new(output);
  g_io_channel_set_close_on_unref(channel, TRUE);
  const guint watch =
      g_io_add_watch(channel, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP), take_output, &reading);
  // The watch now holds the last reference, so the descriptor closes when the watch goes.
  g_io_channel_unref(channel);
  const guint child = g_child_watch_add(
      pid,
      [](GPid child_pid, int status, gpointer data) {
        auto* reading = static_cast<Reading*>(data);
        reading->exited = true;
        reading->wait_status = status;
        g_spawn_close_pid(child_pid);
      },
      &reading);
  // The exit and the end of the output may come in either order, and the result needs both.
  const bool finished =
      run_until([&] { return reading.output_ended && reading.exited; }, std::chrono::minutes(1));
  // A watch that saw the end has already removed itself.
  if (!reading.output_ended) {
    g_source_remove(watch);
  }
  if (!reading.exited) {
    // Removed first, so that GLib does not reap the child that waitpid is to collect.
    g_source_remove(child);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  if (!finished || !g_spawn_check_wait_status(reading.wait_status, nullptr)) {
    return std::nullopt;
  }
  return reading.bytes;
}

XSelectionOwner::XSelectionOwner(const std::string& selection, const std::string& path) {
  // In the foreground, so that it is this process's child until it is ended.
  std::array<const char*, 9> argv{"xclip",           "-i",         "-selection",
                                  selection.c_str(), "-t",         "UTF8_STRING",
                                  "-quiet",          path.c_str(), nullptr};
  if (g_spawn_async(
          nullptr, const_cast<char**>(argv.data()), nullptr,
          static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                                   G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
          nullptr, nullptr, &pid_, nullptr) == FALSE) {
    pid_ = 0;
  }
}

XSelectionOwner::~XSelectionOwner() {
  // With 0, kill would signal this process's whole group.
  if (pid_ != 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    g_spawn_close_pid(pid_);
  }
}

}  // namespace filemap::testing
