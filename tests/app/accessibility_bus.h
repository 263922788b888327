// A screen reader's connection to the accessibility bus, from the test process as another
// process would connect: the bus's address from the session bus, then calls that wait on this
// thread's main loop, where the program answers them.
#pragma once

#include <gio/gio.h>

#include <string>
#include <tuple>

namespace filemap::app::testing {

// An accessible object on the bus.
struct Reference {
  std::string bus_name;
  std::string path;
  bool operator<(const Reference& other) const {
    return std::tie(bus_name, path) < std::tie(other.bus_name, other.path);
  }
};

class AccessibilityBus {
 public:
  AccessibilityBus();
  ~AccessibilityBus();
  AccessibilityBus(const AccessibilityBus&) = delete;
  AccessibilityBus& operator=(const AccessibilityBus&) = delete;

  [[nodiscard]] bool connected() const { return connection_ != nullptr; }
  [[nodiscard]] GDBusConnection* connection() const { return connection_; }
  // The reply (the caller's to unref), or nullptr when there is none in 5 s or it is an error.
  [[nodiscard]] GVariant* call(const Reference& at, const char* interface, const char* method,
                               GVariant* arguments, const char* reply_type) const;

 private:
  GDBusConnection* connection_ = nullptr;
};

}  // namespace filemap::app::testing
