#include "memo/barrier.h"

#include <glib.h>

#include <exception>
#include <new>

namespace filemap::memo {
namespace {

std::function<void()>& out_of_memory_report() {
  static std::function<void()> report;
  return report;
}

}  // namespace

void set_out_of_memory_report(std::function<void()> report) {
  out_of_memory_report() = std::move(report);
}

namespace detail {

void report_current_exception(const char* where) noexcept {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    // The report shows a box: it may need memory of its own, and must not throw back out.
    try {
      if (const auto& report = out_of_memory_report()) {
        report();
        return;
      }
    } catch (...) {
    }
    g_critical("%s: out of memory", where);
  } catch (const std::exception& error) {
    g_critical("%s: %s", where, error.what());
  } catch (...) {
    g_critical("%s: an unknown exception", where);
  }
}

}  // namespace detail
}  // namespace filemap::memo
