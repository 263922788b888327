/*
 * Runs xclip as a child process and returns what it prints. The wait has to turn the main loop,
 * since this process may own the clipboard and must then answer xclip's request: a blocking wait
 * would leave each waiting for the other. The callback sets done however xclip ended, but read
 * only on success, which tells an empty text from a failure.
 */
#include "tests/support/other_client.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <memory>

#include "tests/support/main_loop.h"

namespace filemap::testing {
namespace {

struct Reading {
  bool done = false;
  bool read = false;
  std::string text;
};

// Owns one reference to the reading, which outlives the test's wait if xclip never finishes.
void finished(GObject* source, GAsyncResult* result, gpointer data) noexcept {
  const std::unique_ptr<std::shared_ptr<Reading>> holder(
      static_cast<std::shared_ptr<Reading>*>(data));
  Reading& reading = **holder;
  auto* xclip = G_SUBPROCESS(source);
  GBytes* out = nullptr;
  if (g_subprocess_communicate_finish(xclip, result, &out, nullptr, nullptr) != FALSE &&
      g_subprocess_get_successful(xclip) != FALSE && out != nullptr) {
    gsize size = 0;
    const auto* bytes = static_cast<const char*>(g_bytes_get_data(out, &size));
    // Empty output can come as a null pointer with size 0, which assign must not be given.
    reading.text.assign(bytes != nullptr ? bytes : "", size);
    reading.read = true;
  }
  if (out != nullptr) {
    g_bytes_unref(out);
  }
  reading.done = true;
}

}  // namespace

std::optional<std::string> clipboard_read_by_another_client() {
  GError* error = nullptr;
  GSubprocess* xclip =
      g_subprocess_new(static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE |
                                                     G_SUBPROCESS_FLAGS_STDERR_SILENCE),
                       &error, FILEMAP_XCLIP, "-o", "-selection", "clipboard", nullptr);
  if (xclip == nullptr) {
    ADD_FAILURE() << "xclip did not start: " << error->message;
    g_error_free(error);
    return std::nullopt;
  }
  const auto reading = std::make_shared<Reading>();
  g_subprocess_communicate_async(xclip, nullptr, nullptr, &finished,
                                 new std::shared_ptr<Reading>(reading));
  if (!run_until([&] { return reading->done; })) {
    ADD_FAILURE() << "xclip never finished reading the clipboard";
    // The callback may still run in a later turn of the loop; it then writes to the Reading its
    // own reference keeps alive.
    g_subprocess_force_exit(xclip);
  }
  g_object_unref(xclip);
  if (!reading->read) {
    return std::nullopt;
  }
  return reading->text;
}

}  // namespace filemap::testing
