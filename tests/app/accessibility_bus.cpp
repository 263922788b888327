/*
 * Reaches the accessibility bus in two steps: the session bus gives its address, then a separate
 * connection is opened there. A missing reply or a failed connection leaves connection_ null,
 * which connected() reports. Calls go out asynchronously, and the main loop runs until the
 * callback has stored the reply.
 */
#include "accessibility_bus.h"

#include "tests/support/main_loop.h"

namespace filemap::app::testing {

AccessibilityBus::AccessibilityBus() {
  GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  GVariant* reply = g_dbus_connection_call_sync(
      session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", nullptr,
      G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
  g_object_unref(session);
  if (reply == nullptr) {
    return;
  }
  const char* address = nullptr;
  g_variant_get(reply, "(&s)", &address);
  // The message bus flag makes GIO send the Hello a bus requires before it routes calls.
  connection_ = g_dbus_connection_new_for_address_sync(
      address,
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  // The address points into the reply, so this comes after connecting.
  g_variant_unref(reply);
}

AccessibilityBus::~AccessibilityBus() {
  if (connection_ != nullptr) {
    g_object_unref(connection_);
  }
}

// The program answers on this thread's main loop, so the call must not block it.
GVariant* AccessibilityBus::call(const Reference& at, const char* interface, const char* method,
                                 GVariant* arguments, const char* reply_type) const {
  struct Pending {
    GVariant* reply = nullptr;
    bool done = false;
  } pending;
  // An error, a timeout after 5000 ms or a reply of another type also reaches the callback, which
  // then stores null and ends the wait.
  g_dbus_connection_call(
      connection_, at.bus_name.c_str(), at.path.c_str(), interface, method, arguments,
      G_VARIANT_TYPE(reply_type), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* answer = static_cast<Pending*>(data);
        answer->reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
        answer->done = true;
      },
      &pending);
  filemap::testing::run_until([&pending] { return pending.done; });
  return pending.reply;
}

}  // namespace filemap::app::testing
