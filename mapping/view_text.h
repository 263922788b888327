// The text at the start of a mapped view: its bytes before the first zero byte. Reading stops
// early, without a fault, at a page that the file no longer backs.
#pragma once

#include <cstddef>
#include <string>

namespace filemap {

// Copies the text among the view's first `limit` bytes, reading each byte once. If the file has
// been cut short meanwhile, the text ends at the first byte the file no longer holds. Throws
// std::bad_alloc when the text would be longer than max_text_length, having read no more than
// max_text_length + 1 bytes and allocated nothing large.
[[nodiscard]] std::string read_view_text(const char* view, std::size_t limit,
                                         std::size_t max_text_length);

}  // namespace filemap
