// Room for a long text about to be written once from start to end.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace filemap::text {

// Reserves exactly n bytes. A fresh text of many megabytes costs more to fault in 4 KiB page by
// page than to fill, so its pages are asked to be huge where the system offers that.
void reserve_text(std::string& text, std::size_t n);

// A copy made the same way.
std::string copy_text(std::string_view text);

}  // namespace filemap::text
