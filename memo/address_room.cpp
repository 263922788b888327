#include "memo/address_room.h"

#include <sys/mman.h>

#include <limits>
#include <new>

#include "memory/available_memory.h"

namespace filemap::memo {
namespace {

// Measured under a lowered address-space limit with a 200 MB text of 50-character lines: GTK
// took between two and three times the text's UTF-8 length to show it and convert it; four
// leaves a margin. Much shorter lines cost GTK more per byte.
constexpr std::size_t kShowFactor = 4;

// Measured likewise for the out-of-memory box: GTK 4.8 took under 4 MiB to open it, GTK 4.18
// with Mesa's software GL renderer about 27 MiB (a GL context of its own, whose shaders LLVM
// compiles); twice that leaves a margin.
constexpr std::size_t kWindowRoom = std::size_t{64} << 20;

// Throws std::bad_alloc unless `length` bytes and a window's room are free in the address space.
void ensure_free(std::size_t length) {
  if (length > std::numeric_limits<std::size_t>::max() - kWindowRoom) {
    throw std::bad_alloc();
  }
  const std::size_t with_window = length + kWindowRoom;
  // Inaccessible and unreserved: it costs no memory, only the address range it names.
  void* probe =
      mmap(nullptr, with_window, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (probe == MAP_FAILED) {
    throw std::bad_alloc();
  }
  munmap(probe, with_window);
}

}  // namespace

void ensure_room_to_show(std::size_t text_bytes) {
  if (text_bytes > std::numeric_limits<std::size_t>::max() / kShowFactor) {
    throw std::bad_alloc();
  }
  if (text_bytes != 0) {
    ensure_free(text_bytes * kShowFactor);
    // GLib's allocations are granted beyond what the machine has too, and then the OOM killer
    // ends the program where GTK first touches them.
    memory::ensure_available(text_bytes * kShowFactor);
  }
}

void ensure_room_to_hold(std::size_t text_bytes) {
  ensure_free(text_bytes);
}

}  // namespace filemap::memo
