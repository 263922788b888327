/*
 * Puts a writer into GLib's log that copies message texts to one list and passes every message on
 * to the default writer; capture_log() empties that list and logged() counts in it, all under one
 * mutex, since GLib may log from any thread.
 */
#include "log_capture.h"

#include <glib.h>

#include <mutex>
#include <string>
#include <vector>

namespace filemap::app::testing {
namespace {

std::mutex kept_mutex;
std::vector<std::string>& kept() {
  static std::vector<std::string> messages;
  return messages;
}

GLogWriterOutput keep_message(GLogLevelFlags level, const GLogField* fields, gsize n_fields,
                              gpointer) {
  for (gsize i = 0; i < n_fields; ++i) {
    // A negative length marks a nul-terminated string, the only form that can be copied without a
    // size.
    if (std::string_view(fields[i].key) == "MESSAGE" && fields[i].length < 0) {
      const std::lock_guard lock(kept_mutex);
      kept().emplace_back(static_cast<const char*>(fields[i].value));
    }
  }
  return g_log_writer_default(level, fields, n_fields, nullptr);
}

}  // namespace

void capture_log() {
  static std::once_flag once;
  std::call_once(once, [] { g_log_set_writer_func(&keep_message, nullptr, nullptr); });
  const std::lock_guard lock(kept_mutex);
  kept().clear();
}

int logged(std::string_view fragment, std::string_view another) {
  const std::lock_guard lock(kept_mutex);
  int count = 0;
  for (const std::string& message : kept()) {
    // Both fragments must be in the same message, in either order.
    if (message.find(fragment) != std::string::npos && message.find(another) != std::string::npos) {
      ++count;
    }
  }
  return count;
}

}  // namespace filemap::app::testing
