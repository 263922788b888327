// Line breaks in a run of bytes, as the memo's document counts them: CRLF, a lone CR and a lone
// LF are each one break; a CR last in the run is a break (a caller never cuts between CR and
// LF). Either encoding: CR and LF are the same bytes in both. No GTK here.
#pragma once

#include <cstddef>
#include <string_view>

namespace filemap::text {

// The offset just past the `ordinal`-th break (1-based) in `bytes`, or bytes.size() when it has
// fewer. Counts a block of bytes at a time, whatever the lines' length.
[[nodiscard]] std::size_t end_of_break(std::string_view bytes, std::size_t ordinal);

}  // namespace filemap::text
