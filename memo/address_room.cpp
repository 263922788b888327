#include "memo/address_room.h"

#include <sys/mman.h>

#include <limits>
#include <new>

namespace filemap::memo {
namespace {

// Measured under a lowered address-space limit with a 200 MB text of 50-character lines: GTK
// took between two and three times the text's UTF-8 length to show it and convert it; four
// leaves a margin. Much shorter lines cost GTK more per byte.
constexpr std::size_t kShowFactor = 4;

}  // namespace

void ensure_room_to_show(std::size_t text_bytes) {
  if (text_bytes > std::numeric_limits<std::size_t>::max() / kShowFactor) {
    throw std::bad_alloc();
  }
  const std::size_t length = text_bytes * kShowFactor;
  if (length == 0) {
    return;
  }
  // Inaccessible and unreserved: it costs no memory, only the address range it names.
  void* probe =
      mmap(nullptr, length, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (probe == MAP_FAILED) {
    throw std::bad_alloc();
  }
  munmap(probe, length);
}

}  // namespace filemap::memo
