/*
 * Provides the memcpy floors and the fresh buffers they write to. The fresh copy allocates and
 * frees within each timed pass, so page faults count; the warm one reuses a single buffer.
 */
#include <cstring>
#include <new>

#include "memory/huge_pages.h"
#include "support/support.h"

namespace filemap::bench {

FreshMemory fresh_memory(std::size_t size, Pages pages) {
  using memory::kHugePage;
  char* buffer = nullptr;
  if (pages == Pages::kSmall || size < 2 * kHugePage) {
    buffer = static_cast<char*>(std::malloc(size));
  } else {
    // Rounds up to a multiple of the alignment, as aligned_alloc expects; the mask needs a power
    // of two. With 2 MiB pages, 5 MiB becomes 6.
    const std::size_t rounded = (size + kHugePage - 1) & ~(kHugePage - 1);
    buffer = static_cast<char*>(std::aligned_alloc(kHugePage, rounded));
    if (buffer != nullptr) {
      memory::advise_huge_pages(buffer, rounded);
    }
  }
  // malloc(0) may return null without having failed.
  if (buffer == nullptr && size > 0) {
    throw std::bad_alloc();
  }
  return FreshMemory(buffer);
}

void copy_to_fresh(benchmark::State& state, const std::string& bytes, Pages pages) {
  for (auto _ : state) {
    const auto out = fresh_memory(bytes.size(), pages);
    std::memcpy(out.get(), bytes.data(), bytes.size());
    benchmark::DoNotOptimize(out.get());
    benchmark::ClobberMemory();
  }
}

void copy_to_warm(benchmark::State& state, const std::string& bytes) {
  // Filling with zeros touches the pages before timing starts.
  std::string out(bytes.size(), '\0');
  for (auto _ : state) {
    std::memcpy(out.data(), bytes.data(), bytes.size());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}

}  // namespace filemap::bench
