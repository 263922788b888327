// Every place where GTK calls into the memo (signal handlers, widget and content-provider
// vfuncs, idles and timeouts) runs its body through `barrier`: a C++ exception must never unwind
// through GTK's C frames. What a body leaves half done on a throw it must undo itself; the
// barrier only stops the unwinding and tells someone: running out of memory is shown to the user
// (the window's error box says "Out of memory."), anything else is a fault, logged as critical.
#pragma once

#include <functional>
#include <type_traits>
#include <utility>

namespace filemap::memo {

// Who shows the user that the memo ran out of memory; the window sets it once. Without one the
// failure is logged as critical.
void set_out_of_memory_report(std::function<void()> report);

namespace detail {
// Called inside a catch handler: reports the exception being handled.
void report_current_exception(const char* where) noexcept;
}  // namespace detail

// Runs body(); on any exception reports it and returns `fallback` (what GTK is to be told when
// the body could not finish: "not handled", "no value", ...).
template <typename Body, typename Result = std::invoke_result_t<Body&>>
Result barrier(const char* where, Body&& body, Result fallback = Result{}) noexcept {
  try {
    return std::invoke(body);
  } catch (...) {
    detail::report_current_exception(where);
  }
  return fallback;
}

// The same for a body that returns nothing.
template <typename Body>
requires std::is_void_v<std::invoke_result_t<Body&>>
void barrier(const char* where, Body&& body) noexcept {
  try {
    std::invoke(body);
  } catch (...) {
    detail::report_current_exception(where);
  }
}

}  // namespace filemap::memo
