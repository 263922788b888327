#include <sys/mman.h>

#include <new>

#include "support/support.h"

namespace filemap::bench {

FreshMemory fresh_memory(std::size_t size, Pages pages) {
  constexpr std::size_t kHugePage = 2 * kMiB;
  char* memory = nullptr;
  if (pages == Pages::kSmall || size < 2 * kHugePage) {
    memory = static_cast<char*>(std::malloc(size));
  } else {
    const std::size_t rounded = (size + kHugePage - 1) & ~(kHugePage - 1);
    memory = static_cast<char*>(std::aligned_alloc(kHugePage, rounded));
    if (memory != nullptr) {
      // Only advice: where it is refused the pages are small.
      (void)::madvise(memory, rounded, MADV_HUGEPAGE);
    }
  }
  if (memory == nullptr && size > 0) {
    throw std::bad_alloc();
  }
  return FreshMemory(memory);
}

}  // namespace filemap::bench
