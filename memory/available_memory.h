// Large requests only where the machine can back them. Linux grants anonymous memory beyond what
// it has and, once the pages are touched, its OOM killer ends the program with every unsaved edit
// and no message; a request of many megabytes is refused here instead, with std::bad_alloc before
// any page is touched, which the form shows as "Out of memory." with the text kept. (The address
// space is another limit: the memo checks it for what it hands GTK, memo/address_room.h.)
#pragma once

#include <cstddef>
#include <optional>

namespace filemap::memory {

// Smaller requests are left to the allocator: reading /proc/meminfo for each would cost more
// than they do, and a few of them cannot exhaust a machine the large ones have not.
inline constexpr std::size_t kLargeRequest = std::size_t{4} << 20;

// What is left to the rest of the system and to the form's own out-of-memory box after a request.
inline constexpr std::size_t kAvailableMargin = std::size_t{64} << 20;

// Throws std::bad_alloc when `bytes` (at least kLargeRequest) would leave less than
// kAvailableMargin of the memory the system tells available (MemAvailable); nothing when it
// cannot tell.
void ensure_available(std::size_t bytes);

// The machine's physical memory, read once (0 when the system does not tell).
[[nodiscard]] std::size_t physical_memory();

// Tests tell the available memory themselves for as long as this lives, instead of the system.
class AvailableMemoryForTests {
 public:
  explicit AvailableMemoryForTests(std::optional<std::size_t> available);
  AvailableMemoryForTests(const AvailableMemoryForTests&) = delete;
  AvailableMemoryForTests& operator=(const AvailableMemoryForTests&) = delete;
  ~AvailableMemoryForTests();
};

}  // namespace filemap::memory
