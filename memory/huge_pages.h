// Memory for a long text written once from start to end. A fresh buffer of many megabytes costs
// more to fault in 4 KiB page by page than to fill, so its pages are asked to be huge where the
// system offers that. The lowest layer: text/ uses it, and it uses nothing of the project.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace filemap::memory {

inline constexpr std::size_t kHugePage = std::size_t{2} << 20;

// Advises the whole huge pages within [start, start + n) to be huge, when there are at least two
// huge pages' worth of bytes. Only advice: where it is refused the pages are small, and nothing
// else changes.
void advise_huge_pages(void* start, std::size_t n);

// Reserves exactly n bytes, so advised; std::bad_alloc, before any page is touched, when the
// machine cannot back them (memory/available_memory.h).
void reserve_in_huge_pages(std::string& text, std::size_t n);

// A copy made the same way.
[[nodiscard]] std::string copy_in_huge_pages(std::string_view text);

}  // namespace filemap::memory
