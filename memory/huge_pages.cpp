/*
 * Rounds a buffer to whole huge pages for the kernel's advice, and reserves strings that way
 * before they are filled.
 */
#include "memory/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>

#include "memory/available_memory.h"

namespace filemap::memory {

void advise_huge_pages(void* start, std::size_t n) {
  if (n < 2 * kHugePage) {
    return;
  }
  const auto begin = reinterpret_cast<std::uintptr_t>(start);
  // Start up, end down: 4 MiB from address 3 MiB gives 4 to 6 MiB.
  const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (begin + n) & ~(kHugePage - 1);
  (void)madvise(static_cast<char*>(start) + (first - begin), last - first, MADV_HUGEPAGE);
}

void reserve_in_huge_pages(std::string& text, std::size_t n) {
  ensure_available(n);
  text.reserve(n);
  advise_huge_pages(text.data(), n);
}

std::string copy_in_huge_pages(std::string_view text) {
  std::string copy;
  reserve_in_huge_pages(copy, text.size());
  // Fits the reserve, so the advised buffer is kept.
  copy.append(text);
  return copy;
}

}  // namespace filemap::memory
