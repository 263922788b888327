/*
 * Copies the warnings and criticals logged through GLib into one list, then passes every message
 * on to GLib's default writer. Threads that log fill the list and take_logged_warnings empties it,
 * both under one mutex. A test calls it before the code it checks, to install the writer and drop
 * older messages, and again afterwards.
 */
#include "tests/support/logged_warnings.h"

#include <glib.h>

#include <mutex>
#include <string_view>
#include <utility>

namespace filemap::testing {
namespace {

// GTK logs from its own threads too.
std::mutex recorded_mutex;
std::vector<LoggedMessage> recorded;

GLogWriterOutput record(GLogLevelFlags level, const GLogField* fields, gsize n_fields,
                        gpointer /*data*/) noexcept {
  if ((level & (G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL)) != 0) {
    LoggedMessage message;
    for (gsize i = 0; i < n_fields; ++i) {
      const std::string_view key(fields[i].key);
      // A negative length: a string ended by a zero.
      const std::string_view value =
          fields[i].length < 0 ? std::string_view(static_cast<const char*>(fields[i].value))
                               : std::string_view(static_cast<const char*>(fields[i].value),
                                                  static_cast<std::size_t>(fields[i].length));
      if (key == "MESSAGE") {
        message.text = value;
      } else if (key == "GLIB_DOMAIN") {
        message.domain = value;
      }
    }
    const std::lock_guard lock(recorded_mutex);
    recorded.push_back(std::move(message));
  }
  // The lock is already released here, so slow output does not hold up other threads that log.
  return g_log_writer_default(level, fields, n_fields, nullptr);
}

}  // namespace

std::vector<LoggedMessage> take_logged_warnings() {
  static std::once_flag once;
  std::call_once(once, [] { g_log_set_writer_func(&record, nullptr, nullptr); });
  const std::lock_guard lock(recorded_mutex);
  return std::exchange(recorded, {});
}

}  // namespace filemap::testing
