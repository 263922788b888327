// The text at the start of a mapped view: its bytes before the first zero byte. Reading stops
// early, without a fault, at a page that the file no longer backs.
#pragma once

#include <cstddef>
#include <string>

namespace filemap {

// The text's length among the view's first `limit` bytes, found without copying. Throws
// std::bad_alloc when it would be longer than max_text_length, having read no more than
// max_text_length + 1 bytes.
[[nodiscard]] std::size_t view_text_length(const char* view, std::size_t limit,
                                           std::size_t max_text_length);

// Copies the view's first `length` bytes, allocating once. If the file has been cut short
// meanwhile, the copy ends at the first byte the file no longer holds.
[[nodiscard]] std::string copy_view_text(const char* view, std::size_t length);

}  // namespace filemap
