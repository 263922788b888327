// Reading a file through a mapping that the file may no longer back: when another process cuts
// the file short, touching a page past its new end raises SIGBUS. Inside a guarded read that
// signal ends the read instead of the process.
#pragma once

#include <cstddef>

namespace filemap {

// Runs read(context) so that a SIGBUS raised by touching [begin, begin + length) jumps out of
// it. Returns nullptr when read returned, otherwise the address that could not be read. Because
// a fault leaves read in the middle, read must keep its progress in volatile variables and own
// nothing that needs a destructor. Any other SIGBUS goes to the action that was there before.
[[nodiscard]] const char* run_guarded(const char* begin, std::size_t length,
                                      void (*read)(void*) noexcept, void* context);

template <class Read>
[[nodiscard]] const char* read_guarded(const char* begin, std::size_t length, Read& read) {
  return run_guarded(
      begin, length, [](void* r) noexcept { (*static_cast<Read*>(r))(); }, &read);
}

}  // namespace filemap
