#include "text/text_buffer.h"

#include <sys/mman.h>

#include <cstdint>

namespace filemap::text {

void reserve_text(std::string& text, std::size_t n) {
  text.reserve(n);
  constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
  if (n < 2 * kHugePage) {
    return;
  }
  const auto start = reinterpret_cast<std::uintptr_t>(text.data());
  const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (start + n) & ~(kHugePage - 1);
  // Only advice: where it is refused the pages are small, and nothing else changes.
  (void)madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

std::string copy_text(std::string_view text) {
  std::string copy;
  reserve_text(copy, text.size());
  copy.append(text);
  return copy;
}

}  // namespace filemap::text
